#pragma once
// What the kit's pop-up controls ask of the window they sit in: the font their pop-up uses. A
// window that does not answer gives its own font.

class QFont;

class IKvInterFaceFoBase {
public:
    virtual ~IKvInterFaceFoBase() = default;
    // The font belongs to the window or its frame; the caller does not keep it.
    virtual const QFont &GetFontFoBase() const = 0;
};
