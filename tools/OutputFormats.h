#pragma once
// The formats pictavo-render writes: Qt's image writers, named as Qt names them ("png", "jpg").
#include <QByteArray>
#include <string>

// The writer's format for the name's extension, lower case; "png" for a name without one (the
// format of thumbnails, whatever name a file manager chose) and for "-"; empty when no writer
// takes the extension.
QByteArray OutputFormatOf(const std::string& name);

// Whether format (lower case) has a writer.
bool HasWriter(const QByteArray& format);

// Whether Qt writes format without its image plugins.
bool BuiltInWriter(const QByteArray& format);

// Formats that keep transparency; the others get the picture on white.
bool KeepsAlpha(const QByteArray& format);

// The writers' formats, for a message: "bmp, jpeg, jpg, png, ...".
std::string WriterList();
