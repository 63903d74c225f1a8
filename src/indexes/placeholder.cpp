// Replaced by the index-rewrite pass.
