#pragma once
// (temporary until the logging facade lands)
#include <string_view>
namespace em {
class Object;
namespace Log {
void Info(std::string_view message, const Object* context = nullptr);
void Warning(std::string_view message, const Object* context = nullptr);
void Error(std::string_view message, const Object* context = nullptr);
}  // namespace Log
}  // namespace em
