#pragma once
// The one process-wide object of a service class. The application installs its
// own (over the real store or backend) at start-up, before anything asks for it;
// otherwise the class's `makeDefaultInstance()` builds one on first use. Tests
// build their own objects and never go through here.
#include <memory>
#include <utility>
#include <vector>

namespace vorn {

template <class T>
class ProcessInstance {
public:
    static std::shared_ptr<T> get() {
        auto& s = slot();
        if (!s) s = T::makeDefaultInstance();
        return s;
    }
    static void install(std::shared_ptr<T> instance) {
        if (!instance) return;
        // Whoever took a reference to the old one keeps a live object.
        if (slot()) retired().push_back(std::move(slot()));
        slot() = std::move(instance);
    }

private:
    static std::shared_ptr<T>& slot() {
        static std::shared_ptr<T> s;
        return s;
    }
    static std::vector<std::shared_ptr<T>>& retired() {
        static std::vector<std::shared_ptr<T>> r;
        return r;
    }
};

}  // namespace vorn
