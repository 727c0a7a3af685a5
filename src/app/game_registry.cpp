// Registers every game type with the content loader.
