// A program and its arguments as the null-terminated array that execv and posix_spawnp take. The
// array points into texts of its own, which live as long as it does.
#pragma once

#include <string>
#include <vector>

namespace kestrune::host_test {

class ArgumentVector {
public:
    ArgumentVector(const std::string& program, const std::vector<std::string>& arguments)
        : texts{program} {
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        for (std::string& text : texts) {
            pointers.push_back(text.data());
        }
        pointers.push_back(nullptr);
    }
    ArgumentVector(const ArgumentVector&) = delete;
    ArgumentVector& operator=(const ArgumentVector&) = delete;

    char* const* data() const { return pointers.data(); }

private:
    std::vector<std::string> texts;
    std::vector<char*> pointers;
};

}  // namespace kestrune::host_test
