/*
 * Turns a grid view into a printable list report and offers the window that sets its page, prints,
 * previews or opens it in the designer. TKv7ListeGrille owns the report and feeds it: Modele makes
 * the bare template, Construire fills its bands from the visible columns, and Preparer runs the
 * engine, which pulls rows through FDataSet's handlers. TKv7PageOptions copies the page's
 * properties into its controls and back, millimetres in the report and centimetres on screen.
 * TKv7FormPrintGrid joins the two and must apply the options before building, because cell widths
 * derive from the page. A report loaded from a file bypasses both options and building.
 */
#include "kit/Kv7PrintGrid.h"
#include "kit/KvRptConcepteur.h"

#include "data/KvCoreTypes.h"
#include "kit/GridExport.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPrint.h"

#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

const QString NomPage = QStringLiteral("Page");
// This name ties the bands, the cell expressions and the engine's data set together. The
// expressions and OuvrirConcepteurGrille spell it out as a literal, so a change here must be made
// there too.
const QString NomDataSet = QStringLiteral("DataSet");
// Band heights of the template, in millimetres.
constexpr double HTitre = 6, HEntete = 4, HLigne = 4, HPied = 4, HPiedColonnes = 5, HPiedPage = 4;
// 11 and 16 pixels of a 96 dpi screen, in points.
constexpr double Police11 = 8.25, Police16 = 12;
const QString Gris = QStringLiteral("#808080");
// The page's properties of the five flags of "Autres options", in the page options' order.
const char *const ProprietesDrapeaux[] = {"PrintOnPreviousPage", "MirrorMargins", "LargeDesignHeight",
                                          "EndlessWidth", "EndlessHeight"};

[[noreturn]] void PageInexistante() {
    throw Exception(QStringLiteral("Page inexistante dans le rapport"));
}

// The first page named "Page" is the one used throughout; the result is null when there is none,
// and callers decide whether that is an error.
TRptObject *PageRapport(TRptReport &AReport) {
    for (TRptObject *p : AReport.Pages())
        if (p->Name() == NomPage)
            return p;
    return nullptr;
}

// The band of that kind on the page (nested bands included), or null.
TRptObject *Bande(TRptObject &APage, const QString &AKind) {
    TRptObject *found = nullptr;
    // Walk goes on after a match, so the test on found is what keeps the first band met rather
    // than the last.
    APage.Walk([&](TRptObject &o) {
        if (!found && o.Kind() == AKind)
            found = &o;
    });
    return found;
}

TRptObject &AjouterBande(TRptObject &AParent, const QString &AKind, const QString &AName, double AHeight) {
    TRptObject &b = AParent.Add(AKind, AName);
    b.SetNum(QStringLiteral("Height"), AHeight);
    return b;
}

void Placer(TRptObject &o, double ALeft, double ATop, double AWidth, double AHeight) {
    o.SetNum(QStringLiteral("Left"), ALeft);
    o.SetNum(QStringLiteral("Top"), ATop);
    o.SetNum(QStringLiteral("Width"), AWidth);
    o.SetNum(QStringLiteral("Height"), AHeight);
}

// The line gets no position or length here; those are known once the columns are laid out, and
// CreerPied and AjusterTitreEtPied set them.
TRptObject &LignePied(TRptObject &ABand, const QString &AName) {
    TRptObject &l = ABand.Add(RptKind::Line, AName);
    l.SetNum(QStringLiteral("FrameWidth"), 0.375); // half a pixel
    l.SetProp(QStringLiteral("Color"), QStringLiteral("#000000"));
    return l;
}

QString Alignement(TGridAlign a) {
    return a == TGridAlign::Right    ? QStringLiteral("Right")
           : a == TGridAlign::Center ? QStringLiteral("Center")
                                     : QStringLiteral("Left");
}

// A field name for a column without a component name, so that every field is named once.
QString NomChamp(const TGridColumn *c) {
    // Data set fields, cell names and expressions all go through this function, which is how they
    // match. An unnamed column of index 3 becomes COLONNE3 everywhere.
    return c->Name().isEmpty() ? QStringLiteral("COLONNE%1").arg(c->Index()) : c->Name();
}

// Judges the type the value is stored in, not the column's declared type: digits held in a string
// count as text.
bool Numerique(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

void ApercuDefaut(const TRptPreparedPages &APages, const QString &ATitle, QWidget *AOwner) {
    // The preview runs modally, so the pages need to live only as long as this call.
    TRptPreview apercu(APages, ATitle, AOwner);
    apercu.exec();
}

} // namespace

// Returns a reference so that callers can put another preview in place. As a local static, the
// default exists from the first call on, even during static initialisation.
TApercuRapport &ApercuRapport() {
    static TApercuRapport apercu = ApercuDefaut;
    return apercu;
}

// ---------------------------------------------------------------- TKv7ListeGrille

std::unique_ptr<TRptReport> TKv7ListeGrille::Modele() {
    // The template holds bands and fixed objects only; the cells of the columns come later from
    // Construire. The title's 190 mm is the A4 width less two margins of 10.
    auto r = std::make_unique<TRptReport>();
    r->Name = QStringLiteral("Liste");
    r->TwoPasses = true; // the page count is known while the column footer is printed
    TRptObject &page = r->AddPage(NomPage);
    page.SetNum(QStringLiteral("PaperSize"), QPageSize::A4);
    page.SetNum(QStringLiteral("PaperWidth"), 210);
    page.SetNum(QStringLiteral("PaperHeight"), 297);
    for (const char *m : {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"})
        page.SetNum(QString::fromLatin1(m), 10);
    page.SetProp(QStringLiteral("Orientation"), QStringLiteral("Portrait"));

    TRptObject &titre = AjouterBande(page, RptKind::ReportTitle, QStringLiteral("ReportTitle"), HTitre);
    TRptObject &memo = titre.Add(RptKind::Text, QStringLiteral("MemoTitle"));
    Placer(memo, 0, 0, 190, 5);
    memo.SetNum(QStringLiteral("FontSize"), Police16);
    memo.SetFlag(QStringLiteral("Bold"), true);
    memo.SetProp(QStringLiteral("HAlign"), QStringLiteral("Center"));

    AjouterBande(page, RptKind::PageHeader, QStringLiteral("PageHeader"), HEntete);
    TRptObject &data = AjouterBande(page, RptKind::MasterData, QStringLiteral("MasterData"), HLigne);
    data.SetProp(QStringLiteral("DataSet"), NomDataSet);
    // the footer closes the rows of its data band, which is where its sums are counted
    TRptObject &pied = AjouterBande(data, RptKind::Footer, QStringLiteral("Footer"), HPied);
    LignePied(pied, QStringLiteral("LineFooter"));

    TRptObject &pc = AjouterBande(page, RptKind::ColumnFooter, QStringLiteral("ColumnFooter"), HPiedColonnes);
    LignePied(pc, QStringLiteral("LineColumnFooter"));
    // The column footer closes each page but the last, where the row footer stands, and a lone
    // page keeps it. With 3 pages it prints on 1 and 2 and is hidden on 3.
    pc.SetProp(QStringLiteral("OnBeforePrint"),
               QStringLiteral("ColumnFooter.Visible := (<TotalPages> = 1) or (<Page> < <TotalPages>);"));

    TRptObject &pp = AjouterBande(page, RptKind::PageFooter, QStringLiteral("PageFooter"), HPiedPage);
    TRptObject &num = pp.Add(RptKind::Text, QStringLiteral("MemoPage"));
    num.SetProp(QStringLiteral("Text"), QStringLiteral("[Page]"));
    num.SetProp(QStringLiteral("HAlign"), QStringLiteral("Center"));
    num.SetNum(QStringLiteral("FontSize"), Police11);
    return r;
}

TKv7ListeGrille::TKv7ListeGrille(TGridTableView *AView, const QString &ATitle)
    : fView(AView), fTitle(ATitle), FReport(Modele()) {
    // The view is tested before its first use, so a null one ends construction with this
    // exception.
    if (!fView)
        throw Exception(QStringLiteral("User DataSet non initialisé"));
    TGridDataController *dc = fView->DataController();
    const int n = dc->SelectedRecordCount();
    // One selected row counts as no selection and the whole grid is printed; from two on, only the
    // selected rows are.
    Fselect = n > 1;
    if (Fselect) {
        // the selected rows in the order shown, whatever the order they were picked in
        for (int i = 0; i < n; ++i) {
            // A selected record with no row in the view yields a negative number and is left out,
            // so the count below comes from the list and not from n.
            const int row = dc->RecordToRow(dc->SelectedRecordIndex(i), true);
            if (row >= 0)
                FSelectionRows.push_back(row);
        }
        std::sort(FSelectionRows.begin(), FSelectionRows.end());
        FrecordCount = int(FSelectionRows.size());
    } else {
        // This count takes in rows that are not data, such as group rows; Premier and Suivant step
        // over them.
        FrecordCount = dc->RowCount();
    }
    // The handlers capture this, so the object must stay at the same address for as long as the
    // data set is used.
    FDataSet.OnFirst = [this] { Premier(); };
    FDataSet.OnNext = [this] { Suivant(); };
    FDataSet.OnCheckEOF = [this] { return fRecNo >= FrecordCount; };
    FDataSet.OnGetValue = [this](const QString &f) { return Valeur(f); };
    // fwd is the total that column widths are scaled by, with one extra unit per column. Two
    // columns of 94 give 190, so on 190 mm each cell is 94 mm wide and the row 188. The fields and
    // this total are fixed here while Colonnes() is read again at each build, so the visible
    // columns must not change in between.
    fwd = 0;
    for (TGridColumn *c : Colonnes()) {
        FDataSet.FieldNames << NomChamp(c);
        FChamps.insert(NomChamp(c), c);
        fwd += c->Width() + 1;
    }
}

TKv7ListeGrille::~TKv7ListeGrille() = default;

std::vector<TGridColumn *> TKv7ListeGrille::Colonnes() const {
    // the visible columns as the screen shows them, left to right
    return fView->VisibleColumns();
}

// A rank counts the rows to print, a row is a place in the view. With rows 2, 5 and 9 selected,
// rank 1 is row 5; without a selection it is row 1. The rank must lie below FrecordCount, as the
// vector is indexed unchecked.
int TKv7ListeGrille::LigneDeRang(int ARang) const {
    return Fselect ? FSelectionRows[size_t(ARang)] : ARang;
}

bool TKv7ListeGrille::EstLigneDonnees(int ARang) const {
    return fView->DataController()->RowInfo(LigneDeRang(ARang)).Kind == TGridRowKind::Data;
}

// The bound is tested before the row is looked at, so an empty list never asks for a row. When no
// data row exists, fRecNo stops at FrecordCount, which OnCheckEOF reads as the end, and
// fCurrentRecord keeps its old value.
void TKv7ListeGrille::Premier() {
    fRecNo = 0;
    while (fRecNo < FrecordCount && !EstLigneDonnees(fRecNo))
        ++fRecNo;
    if (fRecNo < FrecordCount)
        fCurrentRecord = fView->DataController()->RowToRecord(LigneDeRang(fRecNo));
}

// Steps at least once, then on to the next data row. For the kinds group, data, group, data,
// Premier stops at rank 1, this at 3, and the next call at 4, the end.
void TKv7ListeGrille::Suivant() {
    do
        ++fRecNo;
    while (fRecNo < FrecordCount && !EstLigneDonnees(fRecNo));
    if (fRecNo < FrecordCount)
        fCurrentRecord = fView->DataController()->RowToRecord(LigneDeRang(fRecNo));
}

QVariant TKv7ListeGrille::Valeur(const QString &AField) const {
    TGridColumn *col = FChamps.value(AField);
    // An unknown field, for instance one misspelt in an expression, raises an error rather than
    // printing blank.
    if (!col)
        throw Exception(QStringLiteral("Champ '%1' non trouvé.").arg(AField));
    const QVariant v = fView->DataController()->Value(fCurrentRecord, col->Index());
    // A number keeps its value (the cell's format prints it and the footer sums it), unless a
    // display hook shows something else in its place: then, as everything else, the text shown.
    if (Numerique(v) && !col->OnGetDisplayText() && !fView->OnGetDisplayText)
        return v;
    // A check box prints as a word: nothing for a null value, Vrai when the value equals the
    // column's ValueChecked, Faux for anything else.
    if (col->EditorKind() == TGridEditorKind::CheckBox) {
        if (v.isNull() || !v.isValid())
            return QString();
        return v == col->Properties().ValueChecked ? QStringLiteral("Vrai") : QStringLiteral("Faux");
    }
    return fView->CellText(fCurrentRecord, col);
}

// The format follows the column's declared type. An empty result tells CreerLignes to set no
// DisplayFormat at all.
QString TKv7ListeGrille::FormatCellule(const TGridColumn *AColumn) {
    switch (AColumn->ValueType()) {
    case TGridValueType::Integer:
    case TGridValueType::LargeInt:
        return QStringLiteral("#,##0");
    case TGridValueType::Float:
        return QStringLiteral("#,##0.00");
    default:
        return QString();
    }
}

void TKv7ListeGrille::ChargerFichier(const QString &AFileName) {
    auto r = std::make_unique<TRptReport>();
    r->LoadFromFile(AFileName); // a file that cannot be read leaves the generated report
    FReport = std::move(r);
    // Set last, once loading has succeeded. From here on Construire leaves the report as the file
    // has it, and the window no longer writes its page options into it.
    FlgFile = true;
}

void TKv7ListeGrille::Construire() {
    if (FlgFile)
        return;
    TRptObject *page = PageRapport(*FReport);
    // The four steps below use the page without testing it, so this check must come before them.
    if (!page)
        PageInexistante();
    // CreerLignes must come before the last two steps: it computes BandWidth, which they use to
    // size the footer lines and the page number. The steps replace their earlier cells, so
    // building twice does not double anything.
    CreerEntete();
    CreerLignes();
    CreerPied();
    AjusterTitreEtPied();
}

TRptPreparedPages TKv7ListeGrille::Preparer() {
    Construire();
    // The engine is local, so its pages are moved out before it is destroyed. It works on this
    // object's report and data set, which have to stay in place while it prepares.
    TRptEngine e(*FReport);
    e.AddDataSet(NomDataSet, &FDataSet);
    e.PrepareReport();
    return std::move(e.Prepared());
}

namespace {
// The width between the margins.
double LargeurPage(const TRptObject &APage) {
    // The defaults are those of the template: 210 - 10 - 10 leaves 190 mm.
    return APage.Num(QStringLiteral("PaperWidth"), 210) - APage.Num(QStringLiteral("LeftMargin"), 10) -
           APage.Num(QStringLiteral("RightMargin"), 10);
}

// The width the rows are printed on: a column's when the page has several.
double LargeurUtile(const TRptObject &APage) {
    // Columns at 0 or 1 means the full width. With 3 columns and no ColumnWidth, 190 mm gives 63.3
    // mm each; a ColumnWidth above zero is taken as it stands.
    const int colonnes = int(APage.Num(QStringLiteral("Columns"), 0));
    if (colonnes <= 1)
        return LargeurPage(APage);
    const double w = APage.Num(QStringLiteral("ColumnWidth"), 0);
    return w > 0 ? w : LargeurPage(APage) / colonnes;
}

// Removes the cells generated by an earlier build, keeping the template's own objects and the
// bands nested in this one.
void Vider(TRptObject &ABand, const QStringList &AKeep) {
    // Bands are spared because the row footer is nested in MasterData: emptying that band for new
    // cells would otherwise remove the footer before CreerPied looks for it.
    ABand.RemoveChildren(
        [&](const TRptObject &c) { return !RptKind::IsBand(c.Kind()) && !AKeep.contains(c.Name()); });
}
} // namespace

void TKv7ListeGrille::CreerEntete() {
    TRptObject *page = PageRapport(*FReport);
    TRptObject *bande = Bande(*page, RptKind::PageHeader);
    // A report without a page header is accepted and simply prints no captions.
    if (!bande)
        return;
    Vider(*bande, {});
    const double bw = LargeurUtile(*page);
    const double h = bande->Num(QStringLiteral("Height"));
    double x = 0;
    for (TGridColumn *c : Colonnes()) {
        // Header, rows and footer use this same formula on the same width, which is what keeps
        // their cells aligned; a change must be made in all three.
        const double w = fwd > 0 ? c->Width() * bw / fwd : 0;
        TRptObject &m = bande->Add(RptKind::Text, QStringLiteral("Entete_%1").arg(NomChamp(c)));
        Placer(m, x, 0, w, h);
        m.SetProp(QStringLiteral("Text"), c->Caption().isEmpty() ? c->Name() : c->Caption());
        m.SetNum(QStringLiteral("Frame"), 15);
        m.SetProp(QStringLiteral("FrameColor"), Gris);
        m.SetProp(QStringLiteral("HAlign"), Alignement(c->HeaderAlignment()));
        m.SetNum(QStringLiteral("FontSize"), Police11);
        x += w;
    }
}

void TKv7ListeGrille::CreerLignes() {
    TRptObject *page = PageRapport(*FReport);
    TRptObject *bande = Bande(*page, RptKind::MasterData);
    // Unlike the header and the footer, this band is required, since without it no row could be
    // printed.
    if (!bande)
        throw Exception(QStringLiteral("La bande MasterData introuvable"));
    // A binding already present is kept; only an empty one is filled in.
    if (bande->Prop(QStringLiteral("DataSet")).isEmpty())
        bande->SetProp(QStringLiteral("DataSet"), NomDataSet);
    Vider(*bande, {});
    const double bw = LargeurUtile(*page);
    const double h = bande->Num(QStringLiteral("Height"));
    // BandWidth serves as the left edge of the next cell during the loop and ends as the full
    // width of the row.
    BandWidth = 0;
    for (TGridColumn *c : Colonnes()) {
        const double w = fwd > 0 ? c->Width() * bw / fwd : 0;
        TRptObject &m = bande->Add(RptKind::Text, QStringLiteral("Ligne_%1").arg(NomChamp(c)));
        Placer(m, BandWidth, 0, w, h);
        m.SetProp(QStringLiteral("DataSet"), NomDataSet);
        m.SetProp(QStringLiteral("DataField"), NomChamp(c));
        // For a field PRIX the text is [<DataSet."PRIX">], which the engine resolves through the
        // data set's OnGetValue.
        m.SetProp(QStringLiteral("Text"), QStringLiteral("[<DataSet.\"%1\">]").arg(NomChamp(c)));
        m.SetNum(QStringLiteral("Frame"), 1 | 4);
        m.SetProp(QStringLiteral("FrameColor"), Gris);
        m.SetNum(QStringLiteral("FontSize"), Police11);
        // Cells align by value type, whereas the captions above them follow the column's own
        // header alignment.
        switch (c->ValueType()) {
        case TGridValueType::Integer:
        case TGridValueType::LargeInt:
        case TGridValueType::Float:
            m.SetProp(QStringLiteral("HAlign"), QStringLiteral("Right"));
            break;
        case TGridValueType::DateTime:
        case TGridValueType::Boolean:
            m.SetProp(QStringLiteral("HAlign"), QStringLiteral("Center"));
            break;
        default:
            m.SetProp(QStringLiteral("HAlign"), QStringLiteral("Left"));
        }
        const QString f = FormatCellule(c);
        if (!f.isEmpty())
            m.SetProp(QStringLiteral("DisplayFormat"), f);
        BandWidth += w;
    }
}

void TKv7ListeGrille::CreerPied() {
    TRptObject *page = PageRapport(*FReport);
    TRptObject *bande = Bande(*page, RptKind::Footer);
    if (!bande)
        return;
    TGridDataController *dc = fView->DataController();
    const bool visible = !dc->FooterSummaryItems().empty();
    // Set both ways, so that a footer hidden by one build shows again if the grid has summaries at
    // the next.
    bande->SetFlag(QStringLiteral("Visible"), visible);
    if (!visible)
        return;
    // LineFooter belongs to the template and is named here to survive; the sums of an earlier
    // build go.
    Vider(*bande, {QStringLiteral("LineFooter")});
    const double bw = LargeurUtile(*page);
    const double h = bande->Num(QStringLiteral("Height"));
    double x = 0;
    for (TGridColumn *c : Colonnes()) {
        const double w = fwd > 0 ? c->Width() * bw / fwd : 0;
        // The first summary item found for the column decides. Only a sum gets a cell, but x
        // advances for every column, so each sum stays under its own.
        const TGridSummaryItem *item = nullptr;
        for (const TGridSummaryItem &i : dc->FooterSummaryItems())
            if (i.Column == c) {
                item = &i;
                break;
            }
        if (item && item->Kind == TGridSummaryKind::Sum) {
            TRptObject &m = bande->Add(RptKind::Text, QStringLiteral("Somme_%1").arg(NomChamp(c)));
            Placer(m, x, 0, w, h);
            m.SetProp(QStringLiteral("DataSet"), NomDataSet);
            // For PRIX this gives [SUM(<DataSet."PRIX">)]. It adds up what Valeur returns, which
            // is why Valeur hands numbers back as numbers and not as formatted text.
            m.SetProp(QStringLiteral("Text"), QStringLiteral("[SUM(<DataSet.\"%1\">)]").arg(NomChamp(c)));
            m.SetNum(QStringLiteral("Frame"), 1 | 4 | 8);
            m.SetProp(QStringLiteral("FrameColor"), Gris);
            m.SetProp(QStringLiteral("HAlign"), QStringLiteral("Right"));
            m.SetProp(QStringLiteral("DisplayFormat"),
                      item->Format.isEmpty() ? QStringLiteral("#,##0.00") : item->Format);
            m.SetNum(QStringLiteral("FontSize"), Police11);
        }
        x += w;
    }
    // The line lies along the top of the band with no height, as wide as the row of cells.
    if (TRptObject *l = bande->Find(QStringLiteral("LineFooter")))
        Placer(*l, 0, 0, BandWidth, 0);
}

void TKv7ListeGrille::AjusterTitreEtPied() {
    TRptObject *page = PageRapport(*FReport);
    // The objects are looked up by name and skipped when absent, so a template without them still
    // builds.
    if (TRptObject *m = page->Find(QStringLiteral("MemoTitle"))) {
        // brackets would be read as an expression
        QString t = fTitle;
        // Each bracket becomes a space, so "Stock [A]" prints as "Stock  A ".
        t.replace(QLatin1Char('['), QLatin1Char(' ')).replace(QLatin1Char(']'), QLatin1Char(' '));
        m->SetProp(QStringLiteral("Text"), t);
        // The title is centred between the margins, while the objects below are sized to the rows.
        m->SetNum(QStringLiteral("Width"), LargeurPage(*page));
    }
    for (const char *nom : {"MemoPage", "LineColumnFooter"})
        if (TRptObject *o = page->Find(QString::fromLatin1(nom))) {
            // The page number takes the height of its band; the line gets 0, which keeps it
            // horizontal.
            const double h = o->Parent() ? o->Parent()->Num(QStringLiteral("Height")) : 0;
            Placer(*o, 0, 0, BandWidth, o->Kind() == RptKind::Line ? 0 : h);
        }
}

// ---------------------------------------------------------------- TKv7PageOptions

namespace {
// A sheet drawn upright or lying, beside the orientation buttons.
QPixmap ImageFeuille(bool APaysage) {
    QPixmap px(40, 40);
    px.fill(Qt::transparent);
    QPainter p(&px);
    const QRect r = APaysage ? QRect(2, 9, 36, 24) : QRect(9, 2, 24, 36);
    p.fillRect(r, Qt::white);
    p.setPen(Qt::darkGray);
    p.drawRect(r);
    // The strokes stand for text and stop short of the bottom edge. Upright, y runs from 7 to 31
    // and draws seven; lying, from 14 to 26 and draws four.
    for (int y = r.top() + 5; y < r.bottom() - 3; y += 4)
        p.drawLine(r.left() + 4, y, r.right() - 4, y);
    return px;
}

QLineEdit *BoiteLongueur(QWidget *AParent, const QString &AName) {
    auto *e = new QLineEdit(AParent);
    e->setObjectName(AName);
    e->setMaximumWidth(80);
    return e;
}

QWidget *AvecUnite(QWidget *AEdit) {
    // Created without a parent: the layout it is added to takes it over, and the box passes from
    // its group to this widget.
    auto *w = new QWidget;
    // as high as the box, so that the row's label stays level with it
    w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(AEdit);
    l->addWidget(new QLabel(QStringLiteral("cm"), w));
    l->addStretch();
    return w;
}
} // namespace

const std::vector<TKv7Papier> &TKv7PageOptions::Papiers() {
    // Built once, on first use. The order counts, as the combo box is filled from this list and
    // SizeCBClick uses the box's row as an index into it. Sizes are stored upright; the custom
    // entry's zeros are never copied to the length boxes.
    static const std::vector<TKv7Papier> papiers = [] {
        std::vector<TKv7Papier> r;
        for (QPageSize::PageSizeId id : {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B5,
                                         QPageSize::Letter, QPageSize::Legal, QPageSize::Executive}) {
            const QSizeF s = QPageSize::size(id, QPageSize::Millimeter);
            r.push_back({QPageSize::name(id), int(id), s.width(), s.height()});
        }
        r.push_back({QStringLiteral("Personnalisée"), int(QPageSize::Custom), 0, 0});
        return r;
    }();
    return papiers;
}

TKv7PageOptions::TKv7PageOptions(QWidget *AParent) : QWidget(AParent) {
    auto *racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    FOnglets = new QTabWidget(this);
    FOnglets->setObjectName(QStringLiteral("PageControl"));
    racine->addWidget(FOnglets);
    auto *feuillePapier = new QWidget;
    feuillePapier->setObjectName(QStringLiteral("PaperTS"));
    auto *layout = new QGridLayout(feuillePapier);
    auto avecUnite = [this](QWidget *AEdit) {
        QWidget *w = AvecUnite(AEdit);
        // The unit is the only label inside the widget, so findChild returns it; FUnites keeps it
        // for AppliquerTextes to rename.
        FUnites << w->findChild<QLabel *>();
        return w;
    };

    // The four groups are created untitled and so are the tabs; AppliquerTextes names them by
    // index, so their numbering here must match its list.
    auto *taille = FGroupes[0] = new QGroupBox(feuillePapier);
    auto *ft = new QFormLayout(taille);
    FPapier = new QComboBox(taille);
    FPapier->setObjectName(QStringLiteral("SizeCB"));
    for (const TKv7Papier &p : Papiers())
        FPapier->addItem(p.Nom, p.Numero);
    ft->addRow(QStringLiteral("Papier"), FPapier);
    FLargeur = BoiteLongueur(taille, QStringLiteral("WidthE"));
    FHauteur = BoiteLongueur(taille, QStringLiteral("HeightE"));
    ft->addRow(QStringLiteral("Largeur"), avecUnite(FLargeur));
    ft->addRow(QStringLiteral("Hauteur"), avecUnite(FHauteur));
    layout->addWidget(taille, 0, 0);

    auto *orientation = FGroupes[1] = new QGroupBox(feuillePapier);
    auto *fo = new QHBoxLayout(orientation);
    auto *radios = new QVBoxLayout;
    FPortrait = new QRadioButton(QStringLiteral("Portrait"), orientation);
    FPortrait->setObjectName(QStringLiteral("PortraitRB"));
    FPaysage = new QRadioButton(QStringLiteral("Paysage"), orientation);
    FPaysage->setObjectName(QStringLiteral("LandscapeRB"));
    radios->addWidget(FPortrait);
    radios->addWidget(FPaysage);
    fo->addLayout(radios);
    FImagePortrait = new QLabel(orientation);
    FImagePortrait->setPixmap(ImageFeuille(false));
    FImagePaysage = new QLabel(orientation);
    FImagePaysage->setPixmap(ImageFeuille(true));
    fo->addWidget(FImagePortrait);
    fo->addWidget(FImagePaysage);
    fo->addStretch();
    layout->addWidget(orientation, 0, 1);

    auto *marges = FGroupes[2] = new QGroupBox(feuillePapier);
    auto *fm = new QGridLayout(marges);
    const char *libelles[] = {"Gauche", "Droite", "Haut", "Bas"};
    const char *noms[] = {"MarginLeftE", "MarginRightE", "MarginTopE", "MarginBottomE"};
    for (int i = 0; i < 4; ++i) {
        FMarges[i] = BoiteLongueur(marges, QString::fromLatin1(noms[i]));
        // Each margin takes two grid cells, label then box: left and right fall on row 0, top and
        // bottom on row 1, with labels in columns 0 and 2.
        fm->addWidget(new QLabel(QString::fromUtf8(libelles[i]), marges), i / 2, (i % 2) * 2);
        fm->addWidget(avecUnite(FMarges[i]), i / 2, (i % 2) * 2 + 1);
    }
    layout->addWidget(marges, 1, 0);

    auto *sources = FGroupes[3] = new QGroupBox(feuillePapier);
    auto *fs = new QFormLayout(sources);
    const char *pages[] = {"Première page", "Autres pages"};
    const char *nomsBacs[] = {"FirstPageCB", "OtherPagesCB"};
    for (int i = 0; i < 2; ++i) {
        FBacs[i] = new QComboBox(sources);
        FBacs[i]->setObjectName(QString::fromLatin1(nomsBacs[i]));
        FBacs[i]->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // The bin's number travels as item data, so reading and writing the page do not depend on
        // the order of the list.
        for (const TRptBac &b : RptBacs())
            FBacs[i]->addItem(b.Nom, b.Numero);
        fs->addRow(QString::fromUtf8(pages[i]), FBacs[i]);
    }
    layout->addWidget(sources, 1, 1);
    layout->setRowStretch(2, 1);
    FOnglets->addTab(feuillePapier, QString());

    auto *feuilleAutres = new QWidget;
    feuilleAutres->setObjectName(QStringLiteral("OtherTS"));
    auto *la = new QGridLayout(feuilleAutres);
    auto *colonnes = new QGroupBox(QStringLiteral("Colonnes"), feuilleAutres);
    auto *fc = new QFormLayout(colonnes);
    FColonnes = new QSpinBox(colonnes);
    FColonnes->setObjectName(QStringLiteral("ColumnsNumberE"));
    FColonnes->setRange(0, 99);
    // the number moves with the arrows only, as an up-down control does
    if (auto *texte = FColonnes->findChild<QLineEdit *>())
        texte->setReadOnly(true);
    fc->addRow(QStringLiteral("Nombre"), FColonnes);
    FLargeurColonne = BoiteLongueur(colonnes, QStringLiteral("ColumnWidthE"));
    fc->addRow(QStringLiteral("Largeur"), avecUnite(FLargeurColonne));
    FPositions = new QPlainTextEdit(colonnes);
    FPositions->setObjectName(QStringLiteral("ColumnPositionsM"));
    FPositions->setMaximumSize(120, 90);
    fc->addRow(QStringLiteral("Positions (cm)"), FPositions);
    la->addWidget(colonnes, 0, 0, 2, 1);
    auto *recto = new QGroupBox(QStringLiteral("Recto-verso"), feuilleAutres);
    auto *fr = new QVBoxLayout(recto);
    FRectoVerso = new QComboBox(recto);
    FRectoVerso->setObjectName(QStringLiteral("DuplexCB"));
    FRectoVerso->addItems(RptModesRectoVerso());
    fr->addWidget(FRectoVerso);
    la->addWidget(recto, 0, 1);
    auto *autres = new QGroupBox(QStringLiteral("Autres"), feuilleAutres);
    auto *fd = new QVBoxLayout(autres);
    const char *drapeaux[] = {"Imprimer sur la page précédente", "Marges miroir",
                              "Grande hauteur en mode conception", "Largeur de page sans fin",
                              "Hauteur de page sans fin"};
    const char *nomsDrapeaux[] = {"PrintOnPrevCB", "MirrorMarginsCB", "LargeHeightCB", "EndlessWidthCB",
                                  "EndlessHeightCB"};
    // The boxes pair by index with ProprietesDrapeaux when the page is read and written, so the
    // captions, names and properties must keep one order.
    for (int i = 0; i < 5; ++i) {
        FDrapeaux[i] = new QCheckBox(QString::fromUtf8(drapeaux[i]), autres);
        FDrapeaux[i]->setObjectName(QString::fromLatin1(nomsDrapeaux[i]));
        fd->addWidget(FDrapeaux[i]);
    }
    la->addWidget(autres, 1, 1);
    la->setRowStretch(2, 1);
    la->setColumnStretch(2, 1);
    FOnglets->addTab(feuilleAutres, QString());
    // Gives the tabs, groups and units their default texts; a caller may apply others later.
    AppliquerTextes(TKv7TextesPage());

    // activated and clicked come from the user's actions, not from setCurrentIndex or setChecked.
    // Code that sets these controls has to call the handlers itself, as LirePage does.
    connect(FPapier, &QComboBox::activated, this, [this] { SizeCBClick(); });
    connect(FPortrait, &QRadioButton::clicked, this, [this] { PortraitRBClick(); });
    connect(FPaysage, &QRadioButton::clicked, this, [this] { PortraitRBClick(); });
}

void TKv7PageOptions::AppliquerTextes(const TKv7TextesPage &ATextes) {
    FOnglets->setTabText(0, ATextes.Papier);
    FOnglets->setTabText(1, ATextes.AutresOptions);
    const QString *groupes[] = {&ATextes.Taille, &ATextes.Orientation, &ATextes.Marges, &ATextes.Sources};
    for (int i = 0; i < 4; ++i)
        FGroupes[i]->setTitle(*groupes[i]);
    // This changes the wording only; lengths are still converted as centimetres whatever the label
    // says.
    for (QLabel *l : std::as_const(FUnites))
        l->setText(ATextes.Unite);
}

void TKv7PageOptions::MasquerAutresOptions() {
    // The tab is hidden but its controls still exist, so LirePage and AppliquerPage go on carrying
    // its values through.
    FOnglets->setTabVisible(1, false);
}

QString TKv7PageOptions::TexteCm(double AMm) {
    return FloatToSqlText(AMm / 10);
}

// Accepts a comma or a point: "29,7" gives 297 mm. Zero is allowed; empty text and negative
// numbers raise an error quoting the text as typed and the name of the length.
double TKv7PageOptions::MmDeTexte(const QString &AText, const QString &ALibelle) {
    QString t = AText.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double cm = t.toDouble(&ok);
    if (!ok || cm < 0)
        throw Exception(QStringLiteral("« %1 » n'est pas une longueur valide pour %2.").arg(AText, ALibelle));
    return cm * 10;
}

void TKv7PageOptions::LirePage(const TRptReport &AReport) {
    // The cast is there because PageRapport takes a modifiable report; nothing is written through
    // it here.
    TRptObject *page = PageRapport(const_cast<TRptReport &>(AReport));
    if (!page)
        PageInexistante();
    // While this is set, SizeCBClick returns at once and cannot overwrite lengths from a
    // half-filled form.
    FUpdating = true;
    const int numero = int(page->Num(QStringLiteral("PaperSize"), QPageSize::A4));
    // A paper number missing from the list is shown as the custom size, which keeps the page's own
    // width and height.
    int index = FPapier->findData(numero);
    if (index < 0)
        index = FPapier->findData(int(QPageSize::Custom));
    FPapier->setCurrentIndex(index);
    FLargeur->setText(TexteCm(page->Num(QStringLiteral("PaperWidth"), 210)));
    FHauteur->setText(TexteCm(page->Num(QStringLiteral("PaperHeight"), 297)));
    const char *marges[] = {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"};
    for (int i = 0; i < 4; ++i)
        FMarges[i]->setText(TexteCm(page->Num(QString::fromLatin1(marges[i]), 10)));
    // Anything other than "Landscape", an empty property included, is taken as portrait.
    const bool paysage = page->Prop(QStringLiteral("Orientation")) == QLatin1String("Landscape");
    FPortrait->setChecked(!paysage);
    FPaysage->setChecked(paysage);
    const char *bacs[] = {"Bin", "BinOtherPages"};
    for (int i = 0; i < 2; ++i) {
        // A bin the list does not know falls back to the automatic one.
        const int b = FBacs[i]->findData(int(page->Num(QString::fromLatin1(bacs[i]), RptBacAutomatique())));
        FBacs[i]->setCurrentIndex(b >= 0 ? b : FBacs[i]->findData(RptBacAutomatique()));
    }
    FColonnes->setValue(int(page->Num(QStringLiteral("Columns"), 0)));
    FLargeurColonne->setText(TexteCm(page->Num(QStringLiteral("ColumnWidth"), 0)));
    QStringList positions;
    // Positions are stored in millimetres between semicolons and shown in centimetres, one to a
    // line: "0;95" becomes 0 and 9.5.
    for (const QString &p :
         page->Prop(QStringLiteral("ColumnPositions")).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        positions << TexteCm(p.toDouble());
    FPositions->setPlainText(positions.join(QLatin1Char('\n')));
    const int duplex = int(page->Num(QStringLiteral("Duplex"), 0));
    // A duplex mode outside the list selects the first entry.
    FRectoVerso->setCurrentIndex(duplex >= 0 && duplex < FRectoVerso->count() ? duplex : 0);
    for (int i = 0; i < 5; ++i)
        FDrapeaux[i]->setChecked(page->Flag(QString::fromLatin1(ProprietesDrapeaux[i])));
    FUpdating = false;
    // Must follow the reset of FUpdating, or the size step would be skipped. For a listed paper it
    // replaces the lengths just read with the standard ones for the orientation: A4 lying shows
    // 29.7 by 21.
    PortraitRBClick();
}

void TKv7PageOptions::PortraitRBClick() {
    FImagePortrait->setVisible(FPortrait->isChecked());
    FImagePaysage->setVisible(FPaysage->isChecked());
    SizeCBClick();
}

void TKv7PageOptions::SizeCBClick() {
    if (FUpdating)
        return;
    FUpdating = true;
    const int i = FPapier->currentIndex();
    // A listed paper imposes its lengths, swapped when lying; the custom entry goes to the branch
    // below.
    if (i >= 0 && i < int(Papiers().size()) && Papiers()[size_t(i)].Numero != int(QPageSize::Custom)) {
        const TKv7Papier &p = Papiers()[size_t(i)];
        const bool paysage = FPaysage->isChecked();
        FLargeur->setText(TexteCm(paysage ? p.Hauteur : p.Largeur));
        FHauteur->setText(TexteCm(paysage ? p.Largeur : p.Hauteur));
    } else if (i >= 0) {
        // the free size keeps the typed lengths, laid the way the orientation asks
        bool okl = false, okh = false;
        const double l = QString(FLargeur->text()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&okl);
        const double h = QString(FHauteur->text()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&okh);
        // Swaps only when the lengths contradict the orientation: 10 by 20 turned to landscape
        // becomes 20 by 10. Equal lengths stay, and so does text that is not a number, which
        // AppliquerPage reports later. Both are already in centimetres.
        if (okl && okh && (FPaysage->isChecked() ? l < h : l > h)) {
            FLargeur->setText(FloatToSqlText(h));
            FHauteur->setText(FloatToSqlText(l));
        }
    }
    FUpdating = false;
}

void TKv7PageOptions::AppliquerPage(TRptReport &AReport) const {
    TRptObject *page = PageRapport(AReport);
    if (!page)
        PageInexistante();
    const double largeur = MmDeTexte(FLargeur->text(), QStringLiteral("la largeur"));
    const double hauteur = MmDeTexte(FHauteur->text(), QStringLiteral("la hauteur"));
    const char *marges[] = {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"};
    const char *libelles[] = {"la marge gauche", "la marge droite", "la marge haute", "la marge basse"};
    double m[4];
    for (int i = 0; i < 4; ++i)
        m[i] = MmDeTexte(FMarges[i]->text(), QString::fromUtf8(libelles[i]));
    // Margins that use up the page exactly are refused too: 105 + 105 mm on a width of 210 leaves
    // nothing.
    if (largeur <= m[0] + m[1] || hauteur <= m[2] + m[3])
        throw Exception(QStringLiteral("Les marges ne laissent aucune place sur la page."));
    // every length is read before the page changes, so that a wrong one leaves it as it was
    const double largeurColonne =
        MmDeTexte(FLargeurColonne->text(), QStringLiteral("la largeur des colonnes"));
    QStringList positions;
    // Lines holding only spaces are skipped; the others go through the same check as the lengths
    // and are stored in millimetres, the form LirePage expects.
    for (const QString &ligne : FPositions->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!ligne.trimmed().isEmpty())
            positions << FloatToSqlText(MmDeTexte(ligne, QStringLiteral("les positions des colonnes")));
    page->SetNum(QStringLiteral("PaperSize"), FPapier->currentData().toInt());
    page->SetNum(QStringLiteral("PaperWidth"), largeur);
    page->SetNum(QStringLiteral("PaperHeight"), hauteur);
    for (int i = 0; i < 4; ++i)
        page->SetNum(QString::fromLatin1(marges[i]), m[i]);
    page->SetProp(QStringLiteral("Orientation"),
                  FPortrait->isChecked() ? QStringLiteral("Portrait") : QStringLiteral("Landscape"));
    page->SetNum(QStringLiteral("Bin"), FBacs[0]->currentData().toInt());
    page->SetNum(QStringLiteral("BinOtherPages"), FBacs[1]->currentData().toInt());
    page->SetNum(QStringLiteral("Columns"), FColonnes->value());
    page->SetNum(QStringLiteral("ColumnWidth"), largeurColonne);
    page->SetProp(QStringLiteral("ColumnPositions"), positions.join(QLatin1Char(';')));
    for (int i = 0; i < 5; ++i)
        page->SetFlag(QString::fromLatin1(ProprietesDrapeaux[i]), FDrapeaux[i]->isChecked());
    // With no entry selected the index is -1, and 0 is stored.
    page->SetNum(QStringLiteral("Duplex"), std::max(0, FRectoVerso->currentIndex()));
}

// ---------------------------------------------------------------- TKv7FormPrintGrid

TKv7FormPrintGrid::TKv7FormPrintGrid(QWidget *AOwner, TGridTableView *AView, const QString &ATitle)
    : QDialog(AOwner), FListe(std::make_unique<TKv7ListeGrille>(AView, ATitle)) {
    // The list was built in the initialiser, so a null view has thrown before any control is made.
    setObjectName(QStringLiteral("Kv7FormPrintGrid"));
    setWindowTitle(QStringLiteral("Options de la page"));
    auto *layout = new QVBoxLayout(this);
    FOptions = new TKv7PageOptions(this);
    layout->addWidget(FOptions);
    auto *boutons = new QHBoxLayout;
    auto bouton = [&](const QString &ATexte, const QString &AHint) {
        auto *b = new QPushButton(ATexte, this);
        // The caption doubles as the object name, so rewording a button also changes the name it
        // is found by.
        b->setObjectName(ATexte);
        b->setToolTip(AHint);
        // Dialog buttons are auto-default in Qt, and Enter would press the one with the focus.
        // Turned off here, it leaves Imp as the default.
        b->setAutoDefault(false);
        boutons->addWidget(b);
        return b;
    };
    FImp = bouton(QStringLiteral("Imp"), QStringLiteral("Imprimer la grille"));
    FImp->setDefault(true);
    FVisualiser = bouton(QStringLiteral("Visualiser"), QStringLiteral("Visulaliser la grille"));
    FDesigner = bouton(QStringLiteral("Designer"), QStringLiteral("Edier le rapport de la grille"));
    FFichier =
        bouton(QStringLiteral("Fichier"), QStringLiteral("Charger un fichier rapport pour impression"));
    boutons->addStretch();
    FCancel = bouton(QStringLiteral("Annuler"), QStringLiteral("Annuler l'impression"));
    layout->addLayout(boutons);
    connect(FImp, &QPushButton::clicked, this, [this] { Action([this] { ImpClick(); }); });
    connect(FVisualiser, &QPushButton::clicked, this, [this] { Action([this] { VisualiserClick(); }); });
    connect(FDesigner, &QPushButton::clicked, this, [this] { Action([this] { DesignerClick(); }); });
    connect(FFichier, &QPushButton::clicked, this, [this] { Action([this] { FichierClick(); }); });
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Not wrapped in Action: a failure here reaches whoever creates the window.
    FOptions->LirePage(FListe->Rapport());
}

TKv7FormPrintGrid::~TKv7FormPrintGrid() = default;

std::unique_ptr<TKv7FormPrintGrid> TKv7FormPrintGrid::createPrintDlg(QWidget *AOwner, TGridTableView *AView,
                                                                     const QString &ATitle) {
    // The window has AOwner as Qt parent and the returned pointer as owner, so the pointer must be
    // released before AOwner is destroyed.
    return std::make_unique<TKv7FormPrintGrid>(AOwner, AView, ATitle);
}

template <typename F> void TKv7FormPrintGrid::Action(F &&f) {
    // An exception cuts the handler short before its accept(), so the window stays open and the
    // user can correct a value and try again.
    try {
        f();
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    }
}

void TKv7FormPrintGrid::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Read again at each show event, so the controls reflect the report; lengths typed but not
    // applied are lost.
    Action([this] { FOptions->LirePage(FListe->Rapport()); });
}

void TKv7FormPrintGrid::PreparerRapport() {
    // A loaded report keeps its own page settings, whatever the controls show.
    if (FListe->FichierCharge())
        return;
    FOptions->AppliquerPage(FListe->Rapport());
}

void TKv7FormPrintGrid::ImpClick() {
    // The page must be set before Preparer, which lays out the cells on the width it finds there.
    // A wrong length throws here, before anything is printed.
    PreparerRapport();
    const TRptPreparedPages pages = FListe->Preparer();
    RptPrint(pages, TRptPrintOptions{true, windowTitle()}, this);
    accept();
}

void TKv7FormPrintGrid::VisualiserClick() {
    PreparerRapport();
    const TRptPreparedPages pages = FListe->Preparer();
    // The preview can be switched off by emptying the hook; the window then closes without showing
    // one. Otherwise it opens over this window, which is accepted afterwards.
    if (ApercuRapport())
        ApercuRapport()(pages, FListe->Titre(), this);
    accept();
}

void TKv7FormPrintGrid::DesignerClick() {
    PreparerRapport();
    // Building first lets the designer open on the filled bands rather than on the bare template.
    FListe->Construire();
    OuvrirConcepteurGrille(*FListe, this);
    accept();
}

void OuvrirConcepteurGrille(TKv7ListeGrille &AListe, QWidget *AOwner) {
    TKvRptConcepteur concepteur(AOwner);
    concepteur.setWindowTitle(QStringLiteral("Concepteur d'états : ") + AListe.Titre());
    // The designer makes its own engine for a preview, so the grid's data has to be attached to it
    // there under the name the expressions use. AListe is captured by reference and must outlive
    // the designer, which ends with this function.
    concepteur.AvantApercu = [&AListe](TRptEngine &e) {
        e.AddDataSet(QStringLiteral("DataSet"), &AListe.DataSet());
    };
    concepteur.Ouvrir(AListe.Rapport(), true);
}

void TKv7FormPrintGrid::FichierClick() {
    const QString nom =
        QFileDialog::getOpenFileName(this, QStringLiteral("Choisir un rapport pour Impression"), QString(),
                                     QStringLiteral("Rapport (*.kvr);;Tous (*.*)"));
    // A cancelled dialog gives an empty name and changes nothing. The window is not accepted here,
    // so the user can go on to print or preview the loaded report.
    if (!nom.isEmpty())
        FListe->ChargerFichier(nom);
}

namespace {
// The grid print command opens this window unless a window of a higher layer took its place first.
const TInscription gInscription([] {
    if (CreerDialogueImpressionGrille())
        return;
    // Stores a factory rather than a window: each print command gets a fresh one, built for the
    // view it is given.
    CreerDialogueImpressionGrille() =
        [](QWidget *AOwner, TGridTableView *AView,
           const QString &ATitle) -> std::unique_ptr<IKvFenetreImpressionGrille> {
        return TKv7FormPrintGrid::createPrintDlg(AOwner, AView, ATitle);
    };
});
} // namespace
