/*
 * Builds a report description through chained calls. TRptBuilder fills the report and hands out
 * page builders, these hand out band builders, and those hand out object builders; each writes
 * named properties straight into the TRptObject it points to. A setter returns the same builder,
 * while a call that adds something returns a builder for the new object, so the rest of the chain
 * applies to that one. Script functions are kept beside the report and reach an engine only
 * through Install.
 */
#include "platform/report/ReportBuilder.h"

#include <algorithm>

namespace {
// Opaque colours are written as "#rrggbb". Transparent ones put the alpha first: red with alpha
// 128 gives "#80ff0000".
QString NomCouleur(const QColor &c) {
    return c.name(c.alpha() < 255 ? QColor::HexArgb : QColor::HexRgb);
}

// Adds the band to its parent and sets its height at once; pages and bands both create their bands
// through it.
TRptObject &Bande(TRptObject &AParent, const QString &AKind, const QString &AName, double AHeight) {
    TRptObject &b = AParent.Add(AKind, AName);
    b.SetNum(QStringLiteral("Height"), AHeight);
    return b;
}
} // namespace

// ---- settings shared by every printed object ----

template <class Self>
Self &TRptObjectSettings<Self>::At(double ALeft, double ATop, double AWidth, double AHeight) {
    FObj->SetNum(QStringLiteral("Left"), ALeft);
    FObj->SetNum(QStringLiteral("Top"), ATop);
    FObj->SetNum(QStringLiteral("Width"), AWidth);
    FObj->SetNum(QStringLiteral("Height"), AHeight);
    // Returned as the derived builder type, so the chain can go on with setters that only that
    // builder has.
    return Me();
}

template <class Self> Self &TRptObjectSettings<Self>::Set(const QString &AProp, const QString &AValue) {
    // Writes a property under the name given, for those that have no setter of their own.
    FObj->SetProp(AProp, AValue);
    return Me();
}

template <class Self> Self &TRptObjectSettings<Self>::Visible(bool AVisible) {
    FObj->SetFlag(QStringLiteral("Visible"), AVisible);
    return Me();
}

template <class Self>
Self &TRptObjectSettings<Self>::Frame(int ASides, const QColor &AColor, double AWidthPt) {
    // Bits outside the known sides are dropped before the number is stored.
    FObj->SetNum(QStringLiteral("Frame"), ASides & RptFrame::All);
    FObj->SetProp(QStringLiteral("FrameColor"), NomCouleur(AColor));
    FObj->SetNum(QStringLiteral("FrameWidth"), AWidthPt);
    return Me();
}

template <class Self> Self &TRptObjectSettings<Self>::Fill(const QColor &AColor) {
    FObj->SetProp(QStringLiteral("Fill"), NomCouleur(AColor));
    return Me();
}

// The template's bodies are in this file, so other files can link only to the instances made here.
// A further builder derived from it needs its own line, placed after the definitions.
template class TRptObjectSettings<TRptObjectBuilder>;
template class TRptObjectSettings<TRptBandBuilder>;

// ---- objects ----

TRptObjectBuilder &TRptObjectBuilder::Font(const QString &AName, double ASizePt, bool ABold, bool AItalic) {
    // Each call writes all four properties, so changing just the size also sets bold and italic
    // again.
    FObj->SetProp(QStringLiteral("FontName"), AName);
    FObj->SetNum(QStringLiteral("FontSize"), ASizePt);
    FObj->SetFlag(QStringLiteral("Bold"), ABold);
    FObj->SetFlag(QStringLiteral("Italic"), AItalic);
    return *this;
}

TRptObjectBuilder &TRptObjectBuilder::FontColor(const QColor &AColor) {
    FObj->SetProp(QStringLiteral("FontColor"), NomCouleur(AColor));
    return *this;
}

TRptObjectBuilder &TRptObjectBuilder::Align(Qt::Alignment AAlign) {
    // Right is tested first, then centre, and anything else, justified text included, becomes
    // Left. Both directions are written each time: Qt::AlignRight alone also sets the vertical
    // alignment to Top, while Qt::AlignCenter gives Center twice.
    FObj->SetProp(QStringLiteral("HAlign"), AAlign & Qt::AlignRight     ? QStringLiteral("Right")
                                            : AAlign & Qt::AlignHCenter ? QStringLiteral("Center")
                                                                        : QStringLiteral("Left"));
    FObj->SetProp(QStringLiteral("VAlign"), AAlign & Qt::AlignBottom    ? QStringLiteral("Bottom")
                                            : AAlign & Qt::AlignVCenter ? QStringLiteral("Center")
                                                                        : QStringLiteral("Top"));
    return *this;
}

TRptObjectBuilder &TRptObjectBuilder::Format(const QString &AMask) {
    FObj->SetProp(QStringLiteral("DisplayFormat"), AMask);
    return *this;
}

TRptObjectBuilder &TRptObjectBuilder::HideZeros(bool AHide) {
    FObj->SetFlag(QStringLiteral("HideZeros"), AHide);
    return *this;
}

TRptObjectBuilder &TRptObjectBuilder::WordWrap(bool AWrap) {
    FObj->SetFlag(QStringLiteral("WordWrap"), AWrap);
    return *this;
}

TRptObjectBuilder &TRptObjectBuilder::Stretch(bool AStretch) {
    FObj->SetFlag(QStringLiteral("Stretch"), AStretch);
    return *this;
}

TRptObjectBuilder &TRptObjectBuilder::Color(const QColor &AColor) {
    // A property of its own, separate from FontColor and Fill.
    FObj->SetProp(QStringLiteral("Color"), NomCouleur(AColor));
    return *this;
}

TRptObjectBuilder &TRptObjectBuilder::OnBeforePrint(const QString &AScript) {
    // Only the script's text is stored; nothing runs while the report is being built.
    FObj->SetProp(QStringLiteral("OnBeforePrint"), AScript);
    return *this;
}

// The chain goes on with the child. To add a second child to the same object, keep this builder in
// a variable.
TRptObjectBuilder TRptObjectBuilder::Child(const QString &AKind, const QString &AName) {
    return TRptObjectBuilder(FObj->Add(AKind, AName));
}

// ---- bands ----

TRptBandBuilder &TRptBandBuilder::Height(double AHeight) {
    FObj->SetNum(QStringLiteral("Height"), AHeight);
    return *this;
}

TRptBandBuilder &TRptBandBuilder::DataSet(const QString &ADataSet) {
    FObj->SetProp(QStringLiteral("DataSet"), ADataSet);
    return *this;
}

TRptBandBuilder &TRptBandBuilder::Condition(const QString &AExpression) {
    FObj->SetProp(QStringLiteral("Condition"), AExpression);
    return *this;
}

TRptBandBuilder &TRptBandBuilder::StartNewPage(bool AStart) {
    FObj->SetFlag(QStringLiteral("StartNewPage"), AStart);
    return *this;
}

TRptBandBuilder &TRptBandBuilder::OnBeforePrint(const QString &AScript) {
    FObj->SetProp(QStringLiteral("OnBeforePrint"), AScript);
    return *this;
}

TRptBandBuilder TRptBandBuilder::Band(const QString &AKind, const QString &AName, double AHeight) {
    // The new band is placed inside this one, and the returned builder works on the inner band.
    return TRptBandBuilder(Bande(*FObj, AKind, AName, AHeight));
}

// The content is set here, so the chain needs to add only position and appearance.
TRptObjectBuilder TRptBandBuilder::Text(const QString &AName, const QString &AText) {
    TRptObject &t = FObj->Add(RptKind::Text, AName);
    t.SetProp(QStringLiteral("Text"), AText);
    return TRptObjectBuilder(t);
}

TRptObjectBuilder TRptBandBuilder::Line(const QString &AName) {
    return TRptObjectBuilder(FObj->Add(RptKind::Line, AName));
}

TRptObjectBuilder TRptBandBuilder::Rectangle(const QString &AName) {
    return TRptObjectBuilder(FObj->Add(RptKind::Rectangle, AName));
}

TRptObjectBuilder TRptBandBuilder::Picture(const QString &AName, const QByteArray &AImage) {
    TRptObject &p = FObj->Add(RptKind::Picture, AName);
    // Properties hold text, so the image bytes are stored as Base64, three bytes becoming four
    // characters. That alphabet is plain ASCII, so fromLatin1 loses nothing.
    p.SetProp(QStringLiteral("Image"), QString::fromLatin1(AImage.toBase64()));
    return TRptObjectBuilder(p);
}

TRptObjectBuilder TRptBandBuilder::PictureField(const QString &AName, const QString &ADataSet,
                                                const QString &AField) {
    // The same kind of object as Picture, but it names a dataset and a field instead of carrying
    // an image.
    TRptObject &p = FObj->Add(RptKind::Picture, AName);
    p.SetProp(QStringLiteral("DataSet"), ADataSet);
    p.SetProp(QStringLiteral("DataField"), AField);
    return TRptObjectBuilder(p);
}

// ---- pages ----

TRptPageBuilder &TRptPageBuilder::Paper(double AWidth, double AHeight) {
    FPage->SetNum(QStringLiteral("PaperWidth"), AWidth);
    FPage->SetNum(QStringLiteral("PaperHeight"), AHeight);
    return *this;
}

TRptPageBuilder &TRptPageBuilder::Landscape() {
    // Reads the size already set, or 210 by 297 if there is none, so Paper must come first: called
    // later, it would replace the orientation.
    const double w = FPage->Num(QStringLiteral("PaperWidth"), 210);
    const double h = FPage->Num(QStringLiteral("PaperHeight"), 297);
    // The longer side becomes the width: 210 by 297 turns into 297 by 210, and a second call
    // changes nothing.
    return Paper(std::max(w, h), std::min(w, h));
}

TRptPageBuilder &TRptPageBuilder::Portrait() {
    const double w = FPage->Num(QStringLiteral("PaperWidth"), 210);
    const double h = FPage->Num(QStringLiteral("PaperHeight"), 297);
    // The shorter side becomes the width: 420 by 297 turns into 297 by 420.
    return Paper(std::min(w, h), std::max(w, h));
}

// The order is left, top, right, bottom, the same as in Qt's margins.
TRptPageBuilder &TRptPageBuilder::Margins(double ALeft, double ATop, double ARight, double ABottom) {
    FPage->SetNum(QStringLiteral("LeftMargin"), ALeft);
    FPage->SetNum(QStringLiteral("TopMargin"), ATop);
    FPage->SetNum(QStringLiteral("RightMargin"), ARight);
    FPage->SetNum(QStringLiteral("BottomMargin"), ABottom);
    return *this;
}

TRptPageBuilder &TRptPageBuilder::EndlessHeight(bool AEndless) {
    FPage->SetFlag(QStringLiteral("EndlessHeight"), AEndless);
    return *this;
}

TRptBandBuilder TRptPageBuilder::Band(const QString &AKind, const QString &AName, double AHeight) {
    return TRptBandBuilder(Bande(*FPage, AKind, AName, AHeight));
}

// ---- report ----

TRptBuilder &TRptBuilder::Name(const QString &AName) {
    FReport.Name = AName;
    return *this;
}

TRptBuilder &TRptBuilder::Description(const QString &ADescription) {
    FReport.Description = ADescription;
    return *this;
}

TRptBuilder &TRptBuilder::TwoPasses(bool ATwoPasses) {
    FReport.TwoPasses = ATwoPasses;
    return *this;
}

TRptBuilder &TRptBuilder::Script(const QString &ADeclarations) {
    FReport.Script = ADeclarations;
    return *this;
}

TRptBuilder &TRptBuilder::Variable(const QString &AName, const QString &AValue) {
    FReport.SetVariable(AName, AValue);
    return *this;
}

TRptBuilder &TRptBuilder::Function(const QString &ASyntax, const QString &ACategory,
                                   const QString &ADescription, TPsCallback ACallback) {
    // The values follow the field order of the stored structure. The callback is moved, as it was
    // taken by value.
    FFunctions.push_back({ASyntax, ACategory, ADescription, std::move(ACallback)});
    return *this;
}

// Leaves the list as it is, so several engines can be given the same functions. Functions declared
// after the call do not reach an engine already served.
void TRptBuilder::Install(TRptEngine &AEngine) const {
    for (const auto &f : FFunctions)
        AEngine.AddFunction(f);
}

TRptPageBuilder TRptBuilder::Page(const QString &AName) {
    return TRptPageBuilder(FReport.AddPage(AName));
}

// Returns the bare object rather than a builder, so its properties are set through TRptObject
// itself.
TRptObject &TRptBuilder::DataPage(const QString &AName) {
    return FReport.AddDataPage(AName);
}
