// Replaced by the syntax-tree and token sources.
