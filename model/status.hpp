// The outcome of a step: success, or failure with the message the user sees.
#pragma once

#include <string>
#include <utility>

namespace quarzel {

class [[nodiscard]] Status {
public:
    static Status Ok() { return Status(); }
    static Status Error(std::string message) {
        Status s;
        s.ok_ = false;
        s.message_ = std::move(message);
        return s;
    }
    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    // The message of a failure ("" on success).
    const std::string& message() const { return message_; }

private:
    Status() = default;
    bool ok_ = true;
    std::string message_;
};

}  // namespace quarzel
