#pragma once
// Failures of loading the world and its assets. The text is what the game shows
// in place of the play screen, so it always names the broken record or file.
#include <stdexcept>
#include <string>
#include <utility>

namespace vorn {

// Base of every load failure; callers that only show the text catch this.
// `file` is the bundle path of the file at fault when one is known: the title
// names it when it asks the player to reinstall.
class LoadError : public std::runtime_error {
public:
    explicit LoadError(const std::string& text, std::string file = {})
        : std::runtime_error(text), _file(std::move(file)) {}
    const std::string& file() const { return _file; }

private:
    std::string _file;
};

// A value of the wrong JSON kind, a missing required key, a number out of range.
class TypeError : public LoadError {
public:
    using LoadError::LoadError;
};

// A value of the right kind that names nothing known (an enum spelling, a broken reference).
class StateError : public LoadError {
public:
    using LoadError::LoadError;
};

}  // namespace vorn
