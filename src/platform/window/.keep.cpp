// Keeps the window library non-empty before its backend lands.
