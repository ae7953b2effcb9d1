// One include, named by the build: compiled in a layer's view, it shows whether that layer can
// reach the header.
#include LAYER_PROBE_HEADER

int main() {
    return 0;
}
