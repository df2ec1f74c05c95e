#pragma once

#include <cstddef>
#include <cstdint>

// Splits one fuzzer input into payload and choices: payload bytes are taken from the front, choice bytes from the
// back, so mutating either keeps the other mostly intact and a plain text file still reads as its own payload.
class FuzzInput final
{
public:
    FuzzInput(const uint8_t *data, std::size_t size)
        : front(data)
        , back(data + size)
    { }

    std::size_t remaining() const { return static_cast<std::size_t>(back - front); }

    uint8_t takeChoice()
    {
        if (front == back)
            return 0;
        --back;
        return *back;
    }

    // Up to count payload bytes; returns how many were taken.
    std::size_t takePayload(std::size_t count, const uint8_t *&bytes)
    {
        const std::size_t taken = count < remaining() ? count : remaining();
        bytes = front;
        front += taken;
        return taken;
    }

private:
    const uint8_t *front;
    const uint8_t *back;
};
