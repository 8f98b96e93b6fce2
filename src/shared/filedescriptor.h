#pragma once

#include <unistd.h>

// An open file descriptor, closed when it goes out of scope; close() closes it at once and
// reports whether the data made it (a write can fail only there).
class FileDescriptor {
   public:
    explicit FileDescriptor(int value) : value(value) {}
    ~FileDescriptor() {
        if (value >= 0) ::close(value);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return value; }
    bool close() {
        const int closing = value;
        value = -1;
        return ::close(closing) == 0;
    }

   private:
    int value;
};
