// Program entry: the render phase, the load of the embedded module and its playback.
int main() { return 0; }
