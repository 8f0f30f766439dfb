extern "C" void TULEPluginMain(void* resolver) {}
