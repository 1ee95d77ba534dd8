#pragma once
// Failures of loading the world and its assets. The text is what the game shows
// in place of the play screen, so it always names the broken record or file.
#include <stdexcept>
#include <string>

namespace vorn {

// Base of every load failure; callers that only show the text catch this.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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
