/* A library that loads but has no TULEPluginMain. */
__declspec(dllexport) int NotTheEntry(void) { return 1; }
