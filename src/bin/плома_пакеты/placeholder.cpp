// Replaced by the package-manager sources.
