// Replaced by the analyser sources.
