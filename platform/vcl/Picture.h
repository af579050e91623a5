#pragma once
// Pictures: bitmaps, icons and metafiles, and the picture that loads one of them by extension.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <QImage>

#include "platform/formats/Dib.h"
#include "platform/formats/Wmf.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/MetafileCache.h"

class QPainter;

namespace vcl {

// Which file, as it stood, a picture was loaded from: the same file unchanged has the same stamp.
struct TFileStamp {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified = 0, changed = 0;  // nanoseconds
    bool operator==(const TFileStamp&) const = default;
};

class TGraphic {
public:
    virtual ~TGraphic() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const { return Width() == 0 || Height() == 0; }
    // Draws the picture so that it fills target (painter coordinates).
    virtual void Draw(QPainter& painter, const QRect& target) const = 0;
    // Loads from bytes; on failure raises EInvalidGraphic and leaves the picture as it was.
    virtual void LoadFromBytes(std::span<const std::uint8_t> bytes) = 0;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;

    // What the bytes it was loaded from lack, when they were damaged (cut short, or pointing
    // outside themselves) and the picture shows as much as they hold; empty otherwise.
    const std::string& Damage() const { return damage_; }

protected:
    friend class TPicture;
    // Loads from the bytes of a file, as LoadFromBytes; a graphic whose decoder reports the input
    // it is done with passes that on to consumed, so that a large file's pages go early.
    virtual void LoadFromFileBytes(std::span<const std::uint8_t> bytes, const formats::ConsumedBytes& consumed);
    // Every change of the picture calls this: it is no longer what its file holds.
    void Touched() { loadedFrom_.reset(); loadedPath_.clear(); }
    void SetDamage(std::string damage) { damage_ = std::move(damage); }

private:
    std::optional<TFileStamp> loadedFrom_;  // set by TPicture::LoadFromFile
    std::string loadedPath_;                // the host path loaded, with loadedFrom_
    std::string damage_;
};

// A bitmap: a picture from a .BMP file, or an off-screen drawing surface with its own canvas.
// Copies share their pixels until one of them changes.
class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(const TBitmap& other);
    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    // Resizing keeps what fits; new pixels are white.
    void SetWidth(int w) { SetSize(w, Height()); }
    void SetHeight(int h) { SetSize(Width(), h); }
    void SetSize(int w, int h);
    TCanvas& Canvas();
    const QImage& Image() const { return image_; }
    void SetImage(QImage image);

    void Draw(QPainter& painter, const QRect& target) const override;
    void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TBitmap>(*this); }

protected:
    void LoadFromFileBytes(std::span<const std::uint8_t> bytes, const formats::ConsumedBytes& consumed) override;

private:
    QImage image_;
    TCanvas canvas_;
};

// An icon: its transparent parts show what lies beneath.
class TIcon : public TGraphic {
public:
    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    const QImage& Image() const { return image_; }
    void Draw(QPainter& painter, const QRect& target) const override;
    void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TIcon>(*this); }

protected:
    void LoadFromFileBytes(std::span<const std::uint8_t> bytes, const formats::ConsumedBytes& consumed) override;

private:
    QImage image_;
};

// A metafile: played once for the size it is drawn at, then repainted from the pixels it drew.
class TMetafile : public TGraphic {
public:
    int Width() const override { return picture_ ? picture_->width() : 0; }
    int Height() const override { return picture_ ? picture_->height() : 0; }
    void Draw(QPainter& painter, const QRect& target) const override;
    void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TMetafile>(*this); }

private:
    std::shared_ptr<formats::WmfPicture> picture_;
    mutable MetafileCache played_;
};

class TPicture {
public:
    TPicture() = default;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // Chooses a bitmap, a metafile or an icon by the file's extension. A file that cannot be read
    // (missing, not a regular file, changed while read) raises EInOutError, a picture that cannot
    // be decoded EInvalidGraphic; either way the picture stays as it was. Loading again the file
    // that the picture holds, unchanged since (the second press of a double-click), keeps the
    // picture as it is, and raises OnChange as a load does. A damaged file that its decoder draws
    // as far as it goes becomes the picture, and once the message loop runs again a warning box
    // names the file and what it lacks: the handler that loads it goes on as after any load.
    void LoadFromFile(const std::string& dosPath);
    // This picture becomes a copy of other's (a separate picture; pixels are shared until changed).
    void Assign(const TPicture& other);
    void SetGraphic(std::unique_ptr<TGraphic> graphic);

    TGraphic* Graphic() const { return graphic_.get(); }
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }
    // The name of the file the picture was loaded from, without its directory ("" for a picture
    // that came from elsewhere); a copy keeps it.
    const std::string& FileName() const { return fileName_; }
    // The host path of the file the picture was loaded from, while it holds that file unchanged
    // (copies included); empty otherwise.
    std::string HostFile() const { return graphic_ ? graphic_->loadedPath_ : std::string(); }

    std::function<void()> OnChange;

private:
    void Changed() { if (OnChange) OnChange(); }
    void Replace(std::unique_ptr<TGraphic> graphic, std::string fileName);
    std::unique_ptr<TGraphic> graphic_;
    std::string fileName_;
};

// Loads a picture that a form description names from the program's resources.
void LoadGraphicResource(TGraphic& graphic, const std::string& path);
void LoadPictureResource(TPicture& picture, const std::string& path);

} // namespace vcl
