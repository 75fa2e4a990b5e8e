#pragma once

// Internal to the picture loader: one reader per file format, and the
// streaming Flate encoder they share. Not part of the engine's interface.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/pdf/image_loader.h"

namespace pdf::image_detail {

// Deflates bytes as they come, so a large picture never needs its whole
// raw raster in memory; only the compressed result is kept.
class FlateWriter {
public:
    FlateWriter();
    ~FlateWriter();
    FlateWriter(const FlateWriter&) = delete;
    FlateWriter& operator=(const FlateWriter&) = delete;

    bool append(const void* data, size_t n);
    // Ends the stream; returns the encoded bytes (empty on a zlib failure).
    QByteArray finish();
    bool ok() const { return ok_; }

private:
    struct State;
    std::unique_ptr<State> s_;
    QByteArray out_;
    bool ok_ = true;
};

// Each reader sets *error and returns nullopt on failure.
std::optional<LoadedImage> load_jpeg(const QString& file, QString* error);
std::optional<LoadedImage> load_png(const QString& file, QString* error);
std::optional<LoadedImage> load_tiff(const QString& file, int index, QString* error);

// Largest picture accepted, in pixels per side and in total; beyond this a
// file is refused rather than exhausting memory.
inline constexpr int64_t kMaxSide = 1 << 20;
inline constexpr int64_t kMaxPixels = int64_t(1) << 31;

inline void set_error(QString* error, const QString& text) {
    if (error) *error = text;
}

// True when a picture of w x h pixels is within the limits above.
inline bool size_ok(int64_t w, int64_t h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

}  // namespace pdf::image_detail
