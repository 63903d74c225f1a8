// Replaced by the converter sources.
