/*
 * Prints log records straight to standard error, without captures or trace.
 */
#include <cstdio>
#include <string>
#include "platform/core/log.h"
#include "platform/core/object.h"
namespace em::Log {
static void Put(const char* l, std::string_view m, const Object* c) {
    // A string_view need not end in a NUL, so its length is passed along.
    std::fprintf(stderr, "[%s] %.*s %s\n", l, int(m.size()), m.data(),
                 c ? DescribeForLog(c).c_str() : "");
}
void Info(std::string_view m, const Object* c) {
    Put("info", m, c);
}
void Warning(std::string_view m, const Object* c) {
    Put("warning", m, c);
}
void Error(std::string_view m, const Object* c) {
    Put("error", m, c);
}
}  // namespace em::Log
