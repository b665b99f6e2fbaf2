/*
 * Extends the grid's column-header menu with commands for export, printing, stored settings, SQL
 * text and row heights. The registration object at the end installs a factory that creates the
 * menu for a view and a column, then fills it. Each added command runs through one wrapper that
 * catches its exceptions. The two CSV forms share one walk over the header and the records, which
 * hands over a line at a time. The window title and the settings store are found by climbing from
 * the view's parent.
 */
#include "kit/KvGridHeaderPopupMenu.h"

#include "kit/GridExport.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PrintGrid.h"
#include "kit/Kv7PropertiesStore.h"
#include "kit/KvInterFaceFoBase.h"
#include "platform/ErrorSink.h"
#include "platform/FileErrors.h"
#include "platform/FormatSettings.h"
#include "platform/Inscription.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {
// The window or frame a widget belongs to: the first parent that is a window of the framework,
// a frame, or a top-level widget.
bool EstFenetre(const QWidget *w) {
    return w->isWindow() || dynamic_cast<const IKvInterFaceFoBase *>(w);
}

// The store has no meta-object of its own, so it is told apart from other children by its type.
Tkv7PropertiesStore *MagasinDe(const QObject *AOwner) {
    // Looks at direct children, not deeper ones, so a store inside a nested frame is not taken for
    // that of the outer window.
    for (QObject *c : AOwner->children())
        if (auto *s = dynamic_cast<Tkv7PropertiesStore *>(c))
            return s;
    return nullptr;
}
// A number as "#0.#########" writes it: no grouping, at most nine decimals, trailing zeros
// dropped, the regional decimal mark. Written directly: the export runs it for every cell.
QString NombreCsv(double AValue) {
    // The fixed nine decimals guarantee a point, so dropping zeros cannot eat into the integer
    // part: 100 gives "100.000000000", then "100." and at last "100", while 12.5 ends as "12.5".
    QString t = QString::number(AValue, 'f', 9);
    int fin = int(t.size());
    while (fin > 0 && t[fin - 1] == QLatin1Char('0'))
        --fin;
    if (fin > 0 && t[fin - 1] == QLatin1Char('.'))
        --fin;
    t.truncate(fin);
    // A tiny negative number such as -0.0000000001 rounds to "-0.000000000" and is cut to "-0";
    // the sign is dropped here.
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    const int point = int(t.indexOf(QLatin1Char('.')));
    if (point >= 0)
        t[point] = FormatSettings().DecimalSeparator;
    return t;
}
} // namespace

// Qt does not support exceptions leaving a slot, so those derived from std::exception stop here.
// The methods themselves may throw freely, as ExporterCsv does; a direct call to them bypasses
// this wrapper.
template <typename F> void TkvGridStdHeaderMenu::Action(F &&f) {
    try {
        f();
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    }
}

// The climb starts at the parent, so the view's own title is not used. The first window or frame
// met decides, even when its title is empty.
QString TkvGridStdHeaderMenu::TitreFenetre(const QWidget *AView) {
    for (const QWidget *w = AView ? AView->parentWidget() : nullptr; w; w = w->parentWidget())
        if (EstFenetre(w))
            return w->windowTitle();
    return QString();
}

// The first window or frame above the view settles the answer: its own store, or for a frame
// without one the store of its nearest host, or null. Plain container widgets on the way are
// passed over.
Tkv7PropertiesStore *TkvGridStdHeaderMenu::MagasinReglages(const QWidget *AView) {
    for (const QWidget *w = AView ? AView->parentWidget() : nullptr; w; w = w->parentWidget()) {
        const bool cadre = dynamic_cast<const IKv7Frame *>(w) != nullptr;
        if (!cadre && !EstFenetre(w))
            continue;
        if (Tkv7PropertiesStore *s = MagasinDe(w))
            return s;
        // a frame without a store of its own uses the one of the window that hosts it
        if (cadre && w->parentWidget()) {
            // The search goes up one host and no further: for a frame inside a second frame,
            // neither having a store, the result is null even if the window around them has one.
            for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
                if (EstFenetre(p) || dynamic_cast<const IKv7Frame *>(p))
                    return MagasinDe(p);
        }
        return nullptr;
    }
    return nullptr;
}

// Text alone is quoted, so a null value leaves the field empty while an empty string gives two
// quotes. Numbers and dates are written bare.
QString TkvGridStdHeaderMenu::TexteCsv(const QVariant &v, const TGridColumn *AColumn) {
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toString();
    // The column is needed to tell a date from an amount, as both arrive as doubles; with a null
    // column the value is written as a number.
    case QMetaType::Double:
    case QMetaType::Float:
        // a date column keeps its day numbers: written as the date it stands for
        if (AColumn && AColumn->ValueType() == TGridValueType::DateTime)
            return GridFormat::DateText(v.toDouble(), AColumn->Properties().ShowTime);
        return NombreCsv(v.toDouble());
    case QMetaType::QString: {
        QString t = v.toString();
        // Inner quotes are doubled before the outer ones are added: a"b becomes "a""b". A
        // semicolon or line break in the text then stays inside its field.
        t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + t + QLatin1Char('"');
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Dates use these fixed day-first patterns whatever the regional settings, unlike the decimal
    // mark of numbers.
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    default:
        return v.toString();
    }
}

namespace {
// The records written: the selected ones in selection order, else those the filter and find
// text keep, in the order of the data.
std::vector<int> RecordsCsv(TGridDataController *dc) {
    std::vector<int> records;
    if (dc->SelectedRecordCount() > 0) {
        for (int i = 0; i < dc->SelectedRecordCount(); ++i)
            records.push_back(dc->SelectedRecordIndex(i));
    } else {
        // Sorting this local list puts the record numbers in ascending order. If the filter keeps
        // records 7 and 2 they are written as 2, 7; if the user had selected 7 then 2, they would
        // stay 7, 2.
        records = dc->FilteredRecords();
        std::sort(records.begin(), records.end());
    }
    return records;
}

// Walks the header line and every record's line.
template <typename F> void ParcourirCsv(TGridTableView *AView, F &&ALigne) {
    const QLatin1Char sep(';');
    const std::vector<TGridColumn *> colonnes = AView->VisibleColumns();
    TGridDataController *dc = AView->DataController();
    // One buffer serves all the lines, so the callback must copy or convert the text before it
    // returns, as both callers do.
    QString ligne;
    for (size_t i = 0; i < colonnes.size(); ++i) {
        if (i > 0)
            ligne += sep;
        ligne += colonnes[i]->Caption();
    }
    ALigne(ligne);
    for (int r : RecordsCsv(dc)) {
        ligne.clear();
        for (size_t i = 0; i < colonnes.size(); ++i) {
            if (i > 0)
                ligne += sep;
            // The loop counter is a rank among the visible columns; the data is addressed by the
            // column's own Index(), which differs once columns are hidden or moved.
            ligne += TkvGridStdHeaderMenu::TexteCsv(dc->Value(r, colonnes[i]->Index()), colonnes[i]);
        }
        ALigne(ligne);
    }
}
} // namespace

QStringList TkvGridStdHeaderMenu::LignesCsv(TGridTableView *AView) {
    QStringList lignes;
    ParcourirCsv(AView, [&](const QString &l) { lignes << l; });
    return lignes;
}

QByteArray TkvGridStdHeaderMenu::OctetsCsv(TGridTableView *AView) {
    // Spreadsheet programs recognise UTF-8 by this mark; without it accented letters may be read
    // in the local code page.
    QByteArray out = QByteArrayLiteral("\xEF\xBB\xBF");
    ParcourirCsv(AView, [&](const QString &l) {
        out += l.toUtf8();
        out += "\r\n";
    });
    return out;
}

// Does nothing when no file chooser is installed or when it returns an empty name. A name without
// an extension gets one: "ventes" becomes "ventes.csv", "ventes.txt" is kept.
void TkvGridStdHeaderMenu::ExporterCsv() {
    QString filtre = QStringLiteral("Fichier csv (*.csv)");
    const QString titre = TitreFenetre(FView);
    QString nom = ChoixFichierExport() ? ChoixFichierExport()(FView, titre, filtre, &filtre) : QString();
    if (nom.isEmpty())
        return;
    if (QFileInfo(nom).suffix().isEmpty())
        nom += QStringLiteral(".csv");
    const QByteArray data = OctetsCsv(FView); // the header line at least
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed or short
    // write leaves an existing file as it was.
    QSaveFile f(nom);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw EFCreateError(
            QStringLiteral("Impossible d'écrire le fichier « %1 » : %2").arg(nom, f.errorString()));
}

void TkvGridStdHeaderMenu::ExporterXls() {
    ExporterGrilleExcel(FView);
}

void TkvGridStdHeaderMenu::ImprimerFr4() {
    auto d = TKv7FormPrintGrid::createPrintDlg(FView->parentWidget(), FView, TitreFenetre(FView));
    d->exec();
}

void TkvGridStdHeaderMenu::ImprimerApercu() {
    const QString titre = TitreFenetre(FView);
    TKv7ListeGrille liste(FView, titre);
    // The pages are prepared first and handed to the preview hook; without a hook nothing is
    // shown.
    const TRptPreparedPages pages = liste.Preparer();
    if (ApercuRapport())
        ApercuRapport()(pages, titre, FView->parentWidget());
}

void TkvGridStdHeaderMenu::EffacerReglages() {
    if (Tkv7PropertiesStore *s = MagasinReglages(FView)) {
        s->clear();
        FView->update();
    }
}

void TkvGridStdHeaderMenu::RequeteSql() {
    auto *sql = dynamic_cast<TKv7PgSqlGridView *>(FView);
    if (!sql)
        return; // only a grid bound to an SQL text has one to show
    // The dialog lives on the stack and owns its widgets, which are freed when the modal run ends.
    QDialog d(FView);
    d.setObjectName(QStringLiteral("RequeteSql"));
    d.setWindowTitle(QStringLiteral("Requêtte SQL"));
    auto *l = new QVBoxLayout(&d);
    auto *texte = new QPlainTextEdit(&d);
    texte->setReadOnly(true);
    texte->setPlainText(sql->GetSQL().join(QLatin1Char('\n')));
    texte->setFont(QFont(QStringLiteral("Monospace")));
    l->addWidget(texte);
    auto *b = new QDialogButtonBox(QDialogButtonBox::Close, &d);
    // The Close button has the reject role, so rejected is the signal it sends.
    QObject::connect(b, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    l->addWidget(b);
    d.resize(640, 400);
    d.exec();
}

bool TkvGridStdHeaderMenu::EllipseCochee() const {
    return FColumn && FColumn->EditorKind() == TGridEditorKind::Label && !FColumn->Properties().WordWrap;
}

void TkvGridStdHeaderMenu::Ellipse() {
    TGridOptionsView &o = FView->OptionsView();
    // The cells' flag decides for all three heights, so a mixed state becomes uniform. Leaving
    // automatic height also turns the two ellipses on, while going back leaves them as they are.
    const bool a = o.CellAutoHeight;
    o.CellAutoHeight = !a;
    o.FooterAutoHeight = !a;
    o.HeaderAutoHeight = !a;
    if (a) {
        o.HeaderEndEllipsis = true;
        o.CellEndEllipsis = true;
    }
    FView->OptionsChanged();
}

void TkvGridStdHeaderMenu::AjouterOperations() {
    TGridStdHeaderMenu::AjouterOperations();
    addSeparator();
    // Creates an item and binds it to a method through Action, so that a new command gets the same
    // error handling.
    auto item = [this](const QString &ACaption, void (TkvGridStdHeaderMenu::*AMethode)()) {
        QAction *a = addAction(ACaption);
        connect(a, &QAction::triggered, this,
                [this, AMethode] { Action([this, AMethode] { (this->*AMethode)(); }); });
        return a;
    };
    item(QStringLiteral("Exporter vers csv"), &TkvGridStdHeaderMenu::ExporterCsv);
    item(QStringLiteral("Exporter vers excel"), &TkvGridStdHeaderMenu::ExporterXls);
    item(QStringLiteral("Imprimer Fr4"), &TkvGridStdHeaderMenu::ImprimerFr4);
    item(QStringLiteral("Imprimer"), &TkvGridStdHeaderMenu::ImprimerApercu);
    // Decided once, when the menu is filled: without a store there is nothing to clear and the
    // item is hidden.
    item(QStringLiteral("Effacer les réglages"), &TkvGridStdHeaderMenu::EffacerReglages)
        ->setVisible(MagasinReglages(FView) != nullptr);
    item(QStringLiteral("Requêtte SQL"), &TkvGridStdHeaderMenu::RequeteSql);
    QAction *e = item(QStringLiteral("Colonne point de suspension"), &TkvGridStdHeaderMenu::Ellipse);
    e->setCheckable(true);
    // setChecked emits toggled, not triggered, so showing the initial tick does not run Ellipse.
    e->setChecked(EllipseCochee());
}

namespace {
const TInscription gInscription(
    [] {
        GridHeaderMenuClass() = [](TGridTableView *v, TGridColumn *c) -> std::unique_ptr<TGridStdHeaderMenu> {
            auto m = std::make_unique<TkvGridStdHeaderMenu>(v, c);
            // Filling is a separate step after construction, because a virtual call from a base
            // constructor would not reach this class's AjouterOperations.
            m->Construire();
            return m;
        };
    },
    [] { GridHeaderMenuClass() = nullptr; });
} // namespace
