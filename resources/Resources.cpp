// The program's embedded resources (catalogues, images) live in this library; Qt registers them
// when the library is loaded.
extern "C" int velmor_resources_present() {
    return 1;
}
