// Anchors the game library until its areas add their sources.
