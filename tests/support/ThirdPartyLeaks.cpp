// Leak reports from libraries that keep process-wide caches on purpose (font configuration,
// recognition dictionaries, the image library's type system) say nothing about Tamrel's code.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libtesseract\n"
           "leak:libvips\n"
           "leak:libglib\n"
           "leak:libgobject\n"
           "leak:libpoppler\n";
}
