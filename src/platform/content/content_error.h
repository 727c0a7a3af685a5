#pragma once
// One problem found in the content: which file, where in it, and what is wrong.

#include <string>

namespace em {

struct ContentError {
    std::string file;      // relative to the content folder, "/"-separated: "templates/gate.json"
    std::string jsonPath;  // JSON pointer into the file ("/components/0/leftGate"); "" = whole
    std::string message;   // what is wrong, naming the offending name or value

    /// "templates/gate.json: /components/0/leftGate: dangling reference 'Left/Gate' ..."
    std::string ToString() const {
        std::string s = file.empty() ? std::string("content") : file;
        if (!jsonPath.empty()) s += ": " + jsonPath;
        return s + ": " + message;
    }
};

}  // namespace em
