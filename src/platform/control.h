#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The box of a control in its parent's client coordinates. Setting Left or
// Top moves the control at once; a later read returns the new value.
class ControlGeometry {
public:
    virtual ~ControlGeometry() = default;
    virtual int32_t Left() const = 0;
    virtual int32_t Top() const = 0;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual void SetLeft(int32_t left) = 0;
    virtual void SetTop(int32_t top) = 0;
};

// A control showing one line of text (UTF-8).
class TextControl {
public:
    virtual ~TextControl() = default;
    virtual std::string Caption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
};

// A control box held in memory, for logic that runs without a window.
class PlainControl : public ControlGeometry {
public:
    PlainControl(int32_t left, int32_t top, int32_t width, int32_t height)
        : left_(left), top_(top), width_(width), height_(height) {}
    int32_t Left() const override { return left_; }
    int32_t Top() const override { return top_; }
    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }
    void SetLeft(int32_t left) override { left_ = left; }
    void SetTop(int32_t top) override { top_ = top; }

private:
    int32_t left_;
    int32_t top_;
    int32_t width_;
    int32_t height_;
};

// A text held in memory.
class PlainText : public TextControl {
public:
    explicit PlainText(std::string caption = {}) : caption_(std::move(caption)) {}
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& caption) override { caption_ = caption; }

private:
    std::string caption_;
};

}  // namespace platform
