/*
 * Turns a type's runtime information into a readable object name: the registered name if there is
 * one, else the demangled C++ name, else the raw one.
 */
#include "utils/singleton.h"

#include <cxxabi.h>
#include <cstdlib>
#include <memory>

#include "platform/content/reflection.h"

namespace em {

std::string SingletonObjectName(const std::type_info& type) {
    if (const TypeInfo* info = TypeRegistry::Instance().Find(std::type_index(type)))
        return info->name;
    int status = 0;
    // __cxa_demangle returns a buffer made with malloc, so it has to be released with free, not
    // delete.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace em
