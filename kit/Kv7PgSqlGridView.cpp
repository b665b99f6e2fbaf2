/*
 * Runs an SQL statement and serves its rows to a table view from a row store, with columns bound
 * by field name and typed from the server's field types. Values edited in the grid are laid over
 * the store and win when a cell is read. A load binds the columns, lets callbacks fill the
 * parameters, executes, then appends rows; a progressive load shows a first page and reads the
 * rest in short batches from the event loop while the data controller is marked as filling. That
 * first page may come from its own LIMIT query, with an OFFSET query for the rest in the same
 * read-only transaction. Starting or closing a load first stops the one in progress.
 */
#include "kit/Kv7PgSqlGridView.h"

#include "data/KvPgBinary.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgResultCells.h"
#include "data/KvPgRowStore.h"
#include "data/KvPgSql.h"
#include "kit/Kv7NumberFormats.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/WaitCursor.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QLocale>
#include <QtCore/QMap>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Data source

int TKvPgSqlDataSource::GetRecordCount() {
    return FGridView->FLignes->RowCount();
}

// The item is a column index, translated through the column's data binding into a field index of
// the store. An unbound column (binding -1) reads as an invalid QVariant.
QVariant TKvPgSqlDataSource::GetValue(int record, int item) {
    if (item < 0 || item >= FGridView->ColumnCount())
        return QVariant();
    // The emptiness test spares a key lookup per cell in the usual case of a list without edits.
    if (!FEdits.isEmpty()) {
        const auto it = FEdits.constFind(Key(record, item));
        if (it != FEdits.constEnd())
            return it.value();
    }
    const int b = FGridView->Columns(item)->DataBinding();
    if (b < 0)
        return QVariant();
    return FGridView->FLignes->Value(record, b); // null outside the rows
}

bool TKvPgSqlDataSource::GetNumbers(int item, const int *ARecords, int ACount, double *AValues,
                                    bool *ANulls) {
    // Cells edited in the grid hold their values here, not in the store.
    if (item < 0 || item >= FGridView->ColumnCount() || !FEdits.isEmpty())
        return false;
    const int b = FGridView->Columns(item)->DataBinding();
    // The store takes arrays of columns, values and null flags; a single column is passed as
    // arrays of length 1, hence the addresses of b, AValues and ANulls.
    return b >= 0 && FGridView->FLignes->Numbers(&b, 1, ARecords, ACount, &AValues, &ANulls);
}

// The edit stays in this map: neither the row store nor the database is written here. A second
// edit of the same cell replaces the first.
void TKvPgSqlDataSource::SetValue(int record, int item, const QVariant &value) {
    FEdits.insert(Key(record, item), value);
}

bool TKvPgSqlDataSource::IsEdited(int row, int item) const {
    return FEdits.contains(Key(row, item));
}

// ---------------------------------------------------------------------------------------------
// View

namespace {
QMap<QString, QString> &ViewClasses() {
    // Built on the first call, so a class registered during static initialisation finds the map
    // already constructed.
    static QMap<QString, QString> m;
    return m;
}
const TInscription gInscription([] {
    KvGridViewRegistry::Register(QStringLiteral("TKv7PgSqlGridView"), QStringLiteral("Table KvPgSql"));
});

// Cells, footers and group totals share one format, so a total reads like the values above it.
void SetNumberColumn(TGridColumn *c, const QString &format) {
    c->SetAlignment(TGridAlign::Right);
    c->SetFooterAlignment(TGridAlign::Right);
    c->SetDisplayFormat(format);
    c->SetFooterFormat(format);
    c->SetGroupFooterFormat(format);
    c->SetGroupFormat(format);
}

// Raises a to z by subtracting 32 ('a' 97 becomes 'A' 65) and leaves accented letters as they are,
// so "été" becomes "éTé".
QString AsciiUpper(const QString &s) {
    QString out = s;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return out;
}
} // namespace

void KvGridViewRegistry::Register(const QString &className, const QString &description) {
    ViewClasses().insert(className, description);
}
void KvGridViewRegistry::Unregister(const QString &className) {
    ViewClasses().remove(className);
}
// An unregistered class name gives a null string.
QString KvGridViewRegistry::Description(const QString &className) {
    return ViewClasses().value(className);
}

TKv7PgSqlGridView::TKv7PgSqlGridView(QWidget *parent)
    : TGridTableView(parent), FSQL(new TKvPgSql(this)), FDataSource(new TKvPgSqlDataSource(this)),
      FLignes(std::make_unique<TKvPgRowStore>()) {
    // The row store must exist by now: the controller's record count is read from it through the
    // data source.
    DataController()->SetCustomDataSource(FDataSource);
    FProgression = new QLabel(this);
    FProgression->setObjectName(QStringLiteral("Progression"));
    FProgression->setContentsMargins(6, 2, 6, 2);
    FProgression->hide();
    // In a layout of another kind the label stays a plain child of the view, outside any layout.
    if (auto *l = qobject_cast<QBoxLayout *>(layout()))
        l->addWidget(FProgression);
    // Shows rows that LireLot read too soon after the previous showing. The filling may end before
    // the timeout is handled, hence the test in the slot.
    FAjoutDiffere = new QTimer(this);
    FAjoutDiffere->setSingleShot(true);
    QObject::connect(FAjoutDiffere, &QTimer::timeout, this, [this] {
        if (EnRemplissage())
            MontrerLignesLues();
    });
    AppliquerOptionsDefaut();
}

// Reading is stopped first, while the statements and the store it uses still exist; then the data
// source is detached from the controller before it is freed.
TKv7PgSqlGridView::~TKv7PgSqlGridView() {
    AbandonnerPremierePage(false);
    FApres.clear();
    FLecture.reset();
    FSQL->Close(); // what is still coming is cancelled, not awaited
    if (FReste)
        FReste->Close();
    DataController()->SetCustomDataSource(nullptr);
    // The hooks capture this view, so they are removed before a column destroyed later could reach
    // the list through them.
    for (TGridColumn *c : FAutoTypedCols)
        c->OnDestroyed = nullptr;
    FAutoTypedCols.clear();
    delete FDataSource;
    FDataSource = nullptr;
    // The statement is a child object: freed (and deallocated on the server) by QObject.
}

TKvPgDataBase *TKv7PgSqlGridView::Database() const {
    return FSQL ? FSQL->Database() : nullptr;
}

void TKv7PgSqlGridView::SetDatabase(TKvPgDataBase *database) {
    if (database != FSQL->Database())
        FSQL->SetDatabase(database); // the statement forgets a connection that is freed
}

QStringList TKv7PgSqlGridView::GetSQL() const {
    return FSQL->SQL().Strings();
}

// Takes over a statement built elsewhere, for example one already prepared, if it has the same
// connection and exactly the same text. A refused statement is freed on return, as it was passed
// by value. On success the old statement is deleted, so a reference obtained earlier from Params()
// is no longer valid.
void TKv7PgSqlGridView::AdopterRequete(std::unique_ptr<TKvPgSql> ARequete) {
    if (!ARequete || ARequete->Database() != FSQL->Database() || ARequete->SQL().Text() != FSQL->SQL().Text())
        return;
    delete FSQL;
    FSQL = ARequete.release();
    // From here the Qt parent owns the statement, like the one made in the constructor.
    FSQL->setParent(this);
}

void TKv7PgSqlGridView::SetSQL(const QStringList &lines) {
    FSQL->SetSQL(lines);
}

TKvPgParams &TKv7PgSqlGridView::Params() {
    return FSQL->Params();
}

// Column names carry the view's name as a prefix: in a view "Vue", the column "VueCODE" stands for
// the field "CODE". A column named exactly like the view gives an empty name, which BindFields
// skips.
QString TKv7PgSqlGridView::NomChampColonne(const TGridColumn *column) const {
    const QString view = objectName();
    const QString name = column->Name();
    if (!view.isEmpty() && name.startsWith(view, Qt::CaseInsensitive))
        return name.mid(view.size());
    return name;
}

bool TKv7PgSqlGridView::EstColonneAutoTypee(const TGridColumn *column) const {
    return std::find(FAutoTypedCols.begin(), FAutoTypedCols.end(), column) != FAutoTypedCols.end();
}

// Once off this list, a column that has an editor keeps it at the next binding instead of being
// typed again.
void TKv7PgSqlGridView::RetirerColonneAutoTypee(TGridColumn *column) {
    auto it = std::find(FAutoTypedCols.begin(), FAutoTypedCols.end(), column);
    if (it == FAutoTypedCols.end())
        return;
    column->OnDestroyed = nullptr;
    FAutoTypedCols.erase(it);
}

// Sets the value type in every case, but editor, alignment and width only on a column without an
// editor kind. BindFields relies on this: it clears the kind of a column typed here before, so
// that a changed field type takes full effect.
void TKv7PgSqlGridView::TyperColonne(TGridColumn *column, const TPGField_Info &field) {
    const Oid t = field.FieldType;
    // Read before anything else, because finish sets the editor kind and would make the column
    // look already configured.
    const bool fresh = column->EditorKind() == TGridEditorKind::None;
    const QString name = field.FieldName, caption = column->Caption();
    // A width of 0 means keep the current one, as does FDontChangeWidthCol, which BindFields
    // raises while it types designed columns.
    auto finish = [&](TGridEditorKind kind, int width) {
        column->SetEditorKind(kind);
        column->SetHeaderAlignment(TGridAlign::Center);
        if (!FDontChangeWidthCol && width > 0)
            column->SetWidth(width);
    };
    auto asInteger = [&](TGridValueType vt, int width) {
        column->SetValueType(vt);
        // An integer column that already has an editor keeps its formats, whereas asFloat applies
        // the format chosen by name in that case too.
        if (!fresh)
            return;
        finish(TGridEditorKind::Spin, width);
        SetNumberColumn(column, FormatEntierColonne(name, caption));
    };
    auto asFloat = [&](int width) {
        column->SetValueType(TGridValueType::Float);
        if (!fresh) {
            AppliquerFormatColonne(column, name);
            return;
        }
        finish(TGridEditorKind::Calc, width);
        SetNumberColumn(column, FormatFlottantColonne(name, caption));
    };
    switch (t) {
    case PgOid::Bool:
        column->SetValueType(TGridValueType::Boolean);
        if (fresh) {
            finish(TGridEditorKind::CheckBox, 0);
            column->SetAlignment(TGridAlign::Center);
            column->Properties().ValueChecked = true;
            column->Properties().ValueUnchecked = false;
        }
        break;
    case PgOid::Bytea:
        column->SetValueType(TGridValueType::Blob);
        if (fresh) {
            finish(TGridEditorKind::Image, 200);
            column->Properties().ImageCaption = QStringLiteral("Image");
            column->Properties().PictureCentered = true;
        }
        break;
    case PgOid::Char:
    case PgOid::Name:
    case PgOid::Text:
    case PgOid::BpChar:
    case PgOid::VarChar: {
        column->SetValueType(TGridValueType::String);
        int width = 200;
        // PostgreSQL gives the declared length plus 4 as type modifier: varchar(30) arrives as 34,
        // so n is 30 and the width 140. Without a declared length the modifier is -1 and the width
        // stays 200.
        if ((t == PgOid::BpChar || t == PgOid::VarChar) && field.FieldMod >= 5) {
            const int n = field.FieldMod - 4;
            width = n <= 10 ? 80 : n <= 30 ? 140 : n <= 60 ? 200 : 250;
        }
        if (fresh)
            finish(TGridEditorKind::Text, width);
        break;
    }
    case PgOid::Int8:
        asInteger(TGridValueType::LargeInt, 100);
        break;
    case PgOid::Int2:
    case PgOid::Int4:
        asInteger(TGridValueType::Integer, 80);
        break;
    case PgOid::Json:
    case PgOid::Jsonb:
        column->SetValueType(TGridValueType::String);
        if (fresh)
            finish(TGridEditorKind::Text, 200);
        break;
    case PgOid::Float4:
    case PgOid::Float8:
    case PgOid::Money:
        asFloat(120);
        break;
    case PgOid::Date:
    case PgOid::Time:
    case PgOid::TimeTz:
    case PgOid::Timestamp:
    case PgOid::TimestampTz:
        column->SetValueType(TGridValueType::DateTime);
        if (fresh) {
            const bool time = t == PgOid::Time || t == PgOid::TimeTz;
            const bool stamp = t == PgOid::Timestamp || t == PgOid::TimestampTz;
            finish(time ? TGridEditorKind::Time : TGridEditorKind::Date, time ? 80 : stamp ? 140 : 100);
            column->Properties().ShowTime = stamp;
            column->SetAlignment(TGridAlign::Center);
        }
        break;
    case PgOid::Numeric: {
        // The modifier of numeric packs precision and scale as (precision << 16 | scale) + 4.
        // numeric(12,3) arrives as 786439; less 4 and masked with 0xFFFF, that leaves 3. A numeric
        // declared without precision has no modifier and is treated as having 2 decimals, hence as
        // a float.
        const int scale = field.FieldMod < 5 ? 2 : ((field.FieldMod - 4) & 0xFFFF);
        if (scale != 0) {
            asFloat(120);
        } else {
            // A scale of 0, as in numeric(10,0), holds whole numbers: the column takes the integer
            // format but a calculator editor, where integer fields take a spin editor.
            column->SetValueType(TGridValueType::LargeInt);
            if (!fresh) {
                AppliquerFormatColonne(column, name);
                break;
            }
            finish(TGridEditorKind::Calc, 100);
            SetNumberColumn(column, FormatEntierColonne(name, caption));
        }
        break;
    }
    case PgOid::Uuid:
        column->SetValueType(TGridValueType::String);
        if (fresh)
            finish(TGridEditorKind::Text, 260);
        break;
    default:
        column->SetValueType(TGridValueType::String);
        if (fresh)
            finish(TGridEditorKind::Text, 200);
        break;
    }
}

// Matches columns to the statement's fields by name, ignoring case. Bindings are reset first, so a
// column whose field has disappeared from the new result reads as empty instead of showing another
// field's values.
void TKv7PgSqlGridView::BindFields() {
    FKeyFieldCol = nullptr;
    for (int i = 0; i < ColumnCount(); ++i)
        Columns(i)->SetDataBinding(-1);
    if (FSQL->SQL().Count() == 0)
        return;
    // The field list comes from the prepared statement, so columns can be bound before anything is
    // executed.
    if (!FSQL->IsPrepared())
        FSQL->Prepare();
    const int fieldCount = FSQL->FieldCount();
    if (fieldCount == 0)
        return;
    // Puts the flag back on leaving the function, including when typing a column throws.
    struct WidthGuard {
        bool &flag;
        bool saved;
        ~WidthGuard() { flag = saved; }
    } guard{FDontChangeWidthCol, FDontChangeWidthCol};
    FDontChangeWidthCol = true; // designed columns keep their widths
    std::vector<TPGField_Info> fields;
    for (int f = 0; f < fieldCount; ++f)
        fields.push_back(FSQL->FieldInfo(f));
    BeginUpdate();
    for (int i = 0; i < ColumnCount(); ++i) {
        TGridColumn *col = Columns(i);
        const QString fieldName = NomChampColonne(col);
        // Tested before the field match, so the key column is found even if the result doesn't
        // contain its field.
        if (!FKeyFieldName.isEmpty() && FKeyFieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            FKeyFieldCol = col;
        if (fieldName.isEmpty())
            continue;
        const TPGField_Info *match = nullptr;
        for (const TPGField_Info &f : fields)
            if (f.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0) {
                // With duplicate names the first field wins: if the query returns two fields "id",
                // the column binds to the first.
                match = &f;
                break;
            }
        if (!match)
            continue;
        const bool auto_ = EstColonneAutoTypee(col);
        if (col->EditorKind() == TGridEditorKind::None || auto_) {
            // Without an editor kind the column counts as fresh again: one typed as text for the
            // previous query gets a spin editor if its field is now int4.
            if (auto_ && col->EditorKind() != TGridEditorKind::None)
                col->SetEditorKind(TGridEditorKind::None);
            TyperColonne(col, *match);
            if (!auto_) {
                // The list holds bare pointers; the hook takes a column out when it is destroyed,
                // so no dangling pointer is left to be compared or written to.
                FAutoTypedCols.push_back(col);
                col->OnDestroyed = [this](TGridColumn *c) { std::erase(FAutoTypedCols, c); };
            }
        } else if (match->FieldType == PgOid::Bool && col->EditorKind() == TGridEditorKind::CheckBox) {
            // A check box column configured beforehand keeps its editor, but its two states become
            // true and false to match the field's values.
            col->SetValueType(TGridValueType::Boolean);
            col->Properties().ValueChecked = true;
            col->Properties().ValueUnchecked = false;
        } else if (match->FieldType == PgOid::Float4 || match->FieldType == PgOid::Float8 ||
                   match->FieldType == PgOid::Money || match->FieldType == PgOid::Numeric) {
            AppliquerFormatColonne(col, match->FieldName);
        }
        col->SetDataBinding(match->FieldIndex);
    }
    EndUpdate();
}

// Works only on a view without columns and with a database. The created columns are hidden and
// absent from the customisation list until the caller shows them.
void TKv7PgSqlGridView::FillColwWithSqlField(int) {
    if (ColumnCount() > 0 || !FSQL->Database())
        return;
    if (!FSQL->IsPrepared())
        FSQL->Prepare();
    BeginUpdate();
    const int n = FSQL->FieldCount();
    for (int i = 0; i < n; ++i) {
        const TPGField_Info f = FSQL->FieldInfo(i);
        TGridColumn *col = CreateColumn();
        // The view's name goes in front so that NomChampColonne can strip it and find the field
        // again at the next BindFields.
        col->SetName(objectName() + AsciiUpper(f.FieldName));
        col->SetCaption(f.FieldName);
        TyperColonne(col, f);
        col->SetVisible(false);
        col->SetVisibleForCustomization(false);
        col->SetDataBinding(i);
    }
    EndUpdate();
}

// Loads the list, in one go or progressively. An empty text runs the current statement again, as
// FillGrid does. On failure the error goes on to the caller after the grid is refreshed with
// whatever the store then holds.
void TKv7PgSqlGridView::OpenSql(const QString &sqlQuery) {
    ArreterRemplissage();
    if (!sqlQuery.isEmpty())
        FSQL->SQL().SetText(sqlQuery);
    // Binding comes before the callbacks because it prepares the statement; the callbacks then
    // fill the parameters just before execution, NeedParameter last, so its values prevail.
    BindFields();
    if (FProcParam)
        FProcParam(*FSQL);
    if (NeedParameter)
        NeedParameter(this, FSQL->Params());
    // A statement sent ahead is collected whole; otherwise a progressive view reads forward.
    const bool flux = FProgressif && !FSQL->IsSent();
    // In this mode the old rows and edits are dropped only once Execute has succeeded, so a
    // failing query leaves the previous list on screen. A progressive load clears them beforehand.
    const bool garder = FGarderSurEchec && !flux;
    if (!garder) {
        FDataSource->ClearEdits();
        FLignes->Clear();
    }
    if (!FSQL->IsSent() && FSQL->ForwardOnly() != flux)
        FSQL->SetForwardOnly(flux);
    bool encore = false;
    FFlux = nullptr;
    try {
        TKvPgDataBase *db = FSQL->Database();
        // The separate first page opens its own transaction, so it needs an idle connection
        // outside one. Otherwise the single statement is read forward.
        if (flux && FPremierePageAPart && db && db->TransactionLevel() == 0 && db->Idle()) {
            encore = LirePremierePageAPart();
        } else {
            FSQL->Execute();
            if (garder) {
                FDataSource->ClearEdits();
                FLignes->Clear();
            }
            if (flux) {
                // Waits for the first page; the result tells whether rows remain to be read.
                encore = FSQL->ReadInto(*FLignes, PremierePage, true);
            } else {
                FLignes->Append(FSQL->ResultHandle());
                FSQL->Close();
            }
        }
    } catch (...) {
        // The rows read before the failure stay shown.
        FLignes->Compact();
        FDataSource->DataChanged();
        throw;
    }
    if (!encore)
        FLignes->Compact();
    // The first page is announced before background reading starts, so the grid already has rows
    // when the filling state is set.
    FDataSource->DataChanged();
    if (encore)
        DemarrerLecture();
    else
        FinirRemplissage(true);
}

// Prepares the pair of queries for the first page and the rest. Both are kept and reused as long
// as the connection and the text are unchanged.
void TKv7PgSqlGridView::PreparerPremierePage() {
    TKvPgDataBase *db = FSQL->Database();
    // The view's own text, as a subquery of both: its parameters keep their names.
    QString texte = FSQL->SQL().Text().trimmed();
    // A semicolon inside the parentheses of a subquery would be a syntax error, so "SELECT 1; ;"
    // is cut down to "SELECT 1".
    while (texte.endsWith(QLatin1Char(';')))
        texte = texte.chopped(1).trimmed();
    // The line breaks around the text matter: if it ends with a "--" comment, the closing
    // parenthesis would otherwise be swallowed by it.
    const QString premiere =
        QStringLiteral("SELECT * FROM (\n%1\n) premiere_page LIMIT %2").arg(texte).arg(PremierePage);
    // Checking FPremiere is enough, since FReste is built along with it from the same text and
    // connection.
    if (!FPremiere || FPremiere->Database() != db || FPremiere->SQL().Text() != premiere) {
        FPremiere = TKvPgSql::CreateRead(db, premiere);
        FReste = TKvPgSql::CreateRead(
            db, QStringLiteral("SELECT * FROM (\n%1\n) reste_liste OFFSET %2").arg(texte).arg(PremierePage));
        FReste->SetForwardOnly(true);
        FReste->SetSuiteDeLecture(true);
    }
}

// Reads the first page while the caller waits and starts the rest. Returns true if rows are still
// to come; on failure the transaction is ended before the error goes on.
bool TKv7PgSqlGridView::LirePremierePageAPart() {
    PreparerPremierePage();
    // One snapshot for both: the rest is the very list the first page began.
    FSQL->Database()->ExecuteDirect(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    try {
        FPremiere->Params().Assign(&FSQL->Params());
        FPremiere->Execute();
        return ContinuerApresPremierePage();
    } catch (...) {
        AnnulerLectureAPart();
        throw;
    }
}

// Shared by the waiting path and the sent-ahead path: stores the first page and either ends the
// transaction or launches the rest.
bool TKv7PgSqlGridView::ContinuerApresPremierePage() {
    FLignes->Append(FPremiere->ResultHandle());
    const bool pleine = FPremiere->RecordCount() >= PremierePage;
    FPremiere->Close();
    // Fewer rows than the page size means the list is complete. A page of exactly PremierePage
    // rows still runs the second query, which may then return nothing.
    if (!pleine) {
        FSQL->Database()->ExecuteDirect(QStringLiteral("COMMIT"));
        return false;
    }
    FReste->Params().Assign(&FSQL->Params());
    FReste->Execute(); // sent: the server orders the rest while the first page shows
    // Later batches, waits and cancellations go through this statement instead of FSQL.
    FFlux = FReste.get();
    return FReste->ReadInto(*FLignes, 0, false);
}

void TKv7PgSqlGridView::AnnulerLectureAPart() {
    FFlux = nullptr;
    if (FReste)
        FReste->Close();
    TKvPgDataBase *db = FSQL->Database();
    // Level 0 on a connection that isn't idle is taken for the snapshot transaction, which was
    // opened by plain BEGIN text. A transaction counted by the database object is left alone.
    if (db && db->TransactionLevel() == 0 && !db->Idle())
        TKvPgDataBase::ExecCommand(db->Handle(), "ROLLBACK");
}

// Sends the first page query and returns without waiting for rows. False means the conditions
// weren't met and the current list is untouched. After true, AApres receives true once the answer
// has arrived, even if that answer is an error, or false if the load is abandoned.
bool TKv7PgSqlGridView::EnvoyerPremierePage(std::function<void(bool)> AApres) {
    TKvPgDataBase *db = FSQL->Database();
    if (!FProgressif || !FPremierePageAPart || FSQL->IsSent() || !db || db->TransactionLevel() != 0 ||
        !db->Idle())
        return false;
    ArreterRemplissage();
    BindFields();
    if (FProcParam)
        FProcParam(*FSQL);
    if (NeedParameter)
        NeedParameter(this, FSQL->Params());
    FDataSource->ClearEdits();
    FLignes->Clear();
    FFlux = nullptr;
    if (!FSQL->ForwardOnly())
        FSQL->SetForwardOnly(true);
    PreparerPremierePage();
    db->ExecuteDirect(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    try {
        FPremiere->Params().Assign(&FSQL->Params());
        FPremiere->Send();
    } catch (...) {
        AnnulerLectureAPart();
        FDataSource->DataChanged();
        throw;
    }
    // Set before the two receivers are attached, because they read and write these flags.
    FAttentePremiere = true;
    FPremiereRecue = false;
    FEncorePremiere = false;
    FErreurPremiere = nullptr;
    FApresPremiere = std::move(AApres);
    // Whoever receives the answer sends the rest at once: the connection never stands free inside
    // the snapshot's transaction, where another command would run.
    FPremiere->WhenReceivedAtOnce([this] { RecevoirPremierePage(); });
    // The receiver above only stores rows and sends the rest; this second one does the part that
    // touches the display.
    FPremiere->WhenReceived(this, [this] { AttendrePremierePage(); });
    FDataSource->DataChanged();
    DataController()->SetFilling(true);
    MontrerProgression();
    return true;
}

// An error is kept in FErreurPremiere rather than thrown into the code that receives the answer;
// MontrerPremierePage reports it later. The received flag goes up first, so a failure also ends
// the wait.
void TKv7PgSqlGridView::RecevoirPremierePage() {
    FPremiereRecue = true;
    try {
        FPremiere->Execute();
        FEncorePremiere = ContinuerApresPremierePage();
    } catch (...) {
        FErreurPremiere = std::current_exception();
        FEncorePremiere = false;
        // A failing rollback is ignored, so that the first error remains the one reported.
        try {
            AnnulerLectureAPart();
        } catch (...) {
        }
    }
}

// Called when the answer arrives, or by code that needs the first page now, in which case it waits
// for it.
void TKv7PgSqlGridView::AttendrePremierePage() {
    if (!FAttentePremiere)
        return;
    if (!FPremiereRecue)
        if (TKvPgDataBase *db = FSQL->Database(); db && db->Pending())
            db->ReceivePending(); // the first page only: the rest comes from the event loop
    if (!FPremiereRecue)
        return;
    // The callback is taken out before it runs, so a nested call can't run it twice. It may itself
    // show the page or start another load; the tests in MontrerPremierePage then make the call
    // below do nothing.
    if (std::function<void(bool)> apres = std::exchange(FApresPremiere, nullptr))
        apres(true);
    MontrerPremierePage();
}

void TKv7PgSqlGridView::MontrerPremierePage() {
    if (!FAttentePremiere || !FPremiereRecue)
        return;
    FAttentePremiere = false;
    FApresPremiere = nullptr;
    const std::exception_ptr erreur = std::exchange(FErreurPremiere, nullptr);
    if (!FEncorePremiere)
        FLignes->Compact();
    FDataSource->DataChanged();
    if (FEncorePremiere) {
        DemarrerLecture();
        return;
    }
    FinirRemplissage(!erreur);
    // The view is out of its filling state before the error is reported. It is rethrown here only
    // to get at the exception object for the error sink.
    if (erreur)
        try {
            std::rethrow_exception(erreur);
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
}

void TKv7PgSqlGridView::AbandonnerPremierePage(bool AAvertir) {
    if (!FAttentePremiere)
        return;
    // Lowered first, so that a notification arriving during the closing below finds nothing left
    // to show.
    FAttentePremiere = false;
    std::function<void(bool)> apres = std::exchange(FApresPremiere, nullptr);
    FErreurPremiere = nullptr;
    // Not received yet: the answer is awaited (inside the transaction a cancel would abort it),
    // then the transaction ended; received: the rest, ended unread, ends it.
    FPremiere->Close();
    try {
        AnnulerLectureAPart();
    } catch (...) {
    }
    if (!AAvertir)
        return; // the view's end: nobody to tell
    DataController()->SetFilling(false);
    FProgression->hide();
    // Called last, when the view is no longer filling, so the callback may start a new load.
    if (apres)
        apres(false);
}

void TKv7PgSqlGridView::FillGrid(bool) {
    OpenSql(QString());
}

// Sends the statement without waiting; the next OpenSql sees that it was sent and reads its answer
// whole. The parameters must be filled here, since they leave with the statement.
void TKv7PgSqlGridView::EnvoyerAvance() {
    ArreterRemplissage();
    if (FProcParam)
        FProcParam(*FSQL);
    if (NeedParameter)
        NeedParameter(this, FSQL->Params());
    FSQL->SetForwardOnly(false); // an answer sent ahead is read whole
    FSQL->Send();
}

void TKv7PgSqlGridView::CloseSql() {
    ArreterRemplissage();
    if (FSQL->IsPrepared())
        FSQL->Unprepare();
    FDataSource->ClearEdits();
    FLignes->Clear();
    // The SQL text is kept, so the statement is prepared again and the columns stay bound over an
    // empty store.
    BindFields();
    FDataSource->DataChanged();
}

// The state lives in the data controller. It is also true while a first page sent ahead is still
// awaited, before any row has come.
bool TKv7PgSqlGridView::EnRemplissage() const {
    return DataController()->Filling();
}

// Runs the action at once if nothing is loading, otherwise queues it until the list is complete. A
// queued action is dropped if the load fails.
void TKv7PgSqlGridView::ApresRemplissage(std::function<void()> AAction) {
    if (!AAction)
        return;
    if (!EnRemplissage()) {
        AAction();
        return;
    }
    FApres.push_back(std::move(AAction));
    MontrerProgression();
}

// Three things trigger a batch: data on the socket, another command draining the connection, and a
// first turn of the event loop. Without a valid socket only the last two apply.
void TKv7PgSqlGridView::DemarrerLecture() {
    DataController()->SetFilling(true);
    MontrerProgression();
    FDepuisAjout.start(); // the first page is shown
    const int socket = Flux()->Socket();
    if (socket >= 0) {
        FLecture = std::make_unique<QSocketNotifier>(qintptr(socket), QSocketNotifier::Read);
        QObject::connect(FLecture.get(), &QSocketNotifier::activated, this, [this] { LireLot(); });
    }
    // Another command on the connection reads the rest at once: the filling then ends.
    Flux()->WhenDrained(this, [this] { LireLot(); });
    // Rows may already wait in the library's buffer, which the socket no longer announces.
    FLotPrevu = true;
    // The flag marks this call as pending, so a batch triggered meanwhile by the socket doesn't
    // queue a second one.
    QTimer::singleShot(0, this, [this] {
        FLotPrevu = false;
        LireLot();
    });
}

void TKv7PgSqlGridView::LireLot() {
    // A notification or timer may still arrive after the filling has ended.
    if (!EnRemplissage())
        return;
    // A batch reads for a short while, so the window answers between batches.
    constexpr int Lot = 1000;
    constexpr qint64 DureeLot = 30;
    QElapsedTimer t;
    t.start();
    bool encore = true, attendre = false;
    try {
        // Reads blocks of 1000 rows for about 30 ms. If the first block is full and the second
        // brings 400 rows with more to come, the loop stops and leaves the next batch to the
        // socket.
        while (encore && !attendre && t.elapsed() < DureeLot) {
            const int avant = FLignes->RowCount();
            encore = Flux()->ReadInto(*FLignes, Lot, false);
            attendre = encore && FLignes->RowCount() - avant < Lot; // the server has sent no more yet
        }
    } catch (const std::exception &e) {
        // The rows already read stay shown. The error goes to the sink because the caller is the
        // event loop.
        FinirRemplissage(false);
        ErrorSink::Traiter(&e);
        return;
    }
    if (!encore) {
        FinirRemplissage(true);
        return;
    }
    // Each showing of new rows lays the grid out and paints its page again: the rows read are
    // shown a few times a second, not after every batch.
    const qint64 depuis = FDepuisAjout.elapsed();
    // When the interval hasn't passed, the timer is set for the remainder: 120 ms into an interval
    // of 300 would give 180. A running timer is left as it is, so steady batches can't keep
    // postponing the display.
    if (depuis >= IntervalleAjout)
        MontrerLignesLues();
    else if (!FAjoutDiffere->isActive())
        FAjoutDiffere->start(int(IntervalleAjout - depuis));
    // The time ran out while rows were still available. Those may already sit in the client's
    // buffer, where the socket wouldn't signal them, so another turn is queued.
    if (!attendre && !FLotPrevu) {
        FLotPrevu = true;
        QTimer::singleShot(0, this, [this] {
            FLotPrevu = false;
            LireLot();
        });
    }
}

// Reads the remaining rows while the caller waits. Unlike LireLot it throws on failure, as there
// is a caller to handle it.
void TKv7PgSqlGridView::TerminerRemplissage() {
    if (!EnRemplissage())
        return;
    try {
        while (Flux()->ReadInto(*FLignes, 1 << 30, true)) {
        }
    } catch (const std::exception &) {
        FinirRemplissage(false);
        throw;
    }
    FinirRemplissage(true);
}

void TKv7PgSqlGridView::AttendreToutesLignes() {
    if (!EnRemplissage())
        return;
    const TWaitCursor occupe;
    TerminerRemplissage();
}

void TKv7PgSqlGridView::MontrerLignesLues() {
    // A pending timer would announce the same rows again.
    FAjoutDiffere->stop();
    DataController()->RecordsAppended();
    MontrerProgression();
    FDepuisAjout.start();
}

// Also called by OpenSql for a list read in one go; with no filling in progress it only hides the
// label and runs the queue.
void TKv7PgSqlGridView::FinirRemplissage(bool AComplet) {
    FLecture.reset();
    FAjoutDiffere->stop();
    const bool enCours = EnRemplissage();
    if (enCours) {
        FLignes->Compact();
        DataController()->RecordsAppended();
        DataController()->SetFilling(false);
    }
    FProgression->hide();
    // The queue is emptied before the actions run, because one of them may queue another or start
    // a new load.
    std::vector<std::function<void()>> apres = std::exchange(FApres, {});
    if (AComplet)
        for (auto &a : apres)
            TraiterAction(a); // from the event loop: nothing escapes into it
}

void TKv7PgSqlGridView::ArreterRemplissage() {
    // Comes first, as it lowers the filling state for a first page still awaited; the rest of the
    // method then concerns a reading already under way. Rows in the store are left for the caller
    // to clear.
    AbandonnerPremierePage(true);
    if (!EnRemplissage())
        return;
    FApres.clear();
    FLecture.reset();
    FAjoutDiffere->stop();
    Flux()->Close(); // cancelled on the server outside a transaction
    FFlux = nullptr;
    DataController()->SetFilling(false);
    FProgression->hide();
}

void TKv7PgSqlGridView::MontrerProgression() {
    if (!EnRemplissage())
        return;
    const QString lignes = QLocale(QLocale::French).toString(FLignes->RowCount());
    FProgression->setText(
        FApres.empty()
            ? QStringLiteral("Chargement en cours… %1 lignes").arg(lignes)
            : QStringLiteral("Chargement en cours… %1 lignes (en attente de toutes les lignes)").arg(lignes));
    FProgression->show();
}

// Reads through the controller, so an edited value is returned in place of the stored one. Without
// a focused record the result is invalid.
QVariant TKv7PgSqlGridView::GetValue(TGridColumn *column) const {
    const int record = FocusedRecordIndex();
    if (!column || record < 0)
        return QVariant();
    return DataController()->Value(record, column->Index());
}

void TKv7PgSqlGridView::SetValue(TGridColumn *column, const QVariant &value) {
    const int record = FocusedRecordIndex();
    if (!column || record < 0)
        return;
    DataController()->SetValue(record, column->Index(), value);
}

QVariant TKv7PgSqlGridView::GetValueAtRecordIndex(TGridColumn *column, int recordIndex) const {
    if (!column || recordIndex < 0 || recordIndex >= DataController()->RecordCount())
        return QVariant();
    return DataController()->Value(recordIndex, column->Index());
}

// The first column that matches by field name, caption or full name wins: a first column captioned
// "Total" is found before a later one whose field is "total".
TGridColumn *TKv7PgSqlGridView::ColByName(const QString &name) const {
    for (int i = 0; i < ColumnCount(); ++i) {
        TGridColumn *c = Columns(i);
        if (NomChampColonne(c).compare(name, Qt::CaseInsensitive) == 0 ||
            c->Caption().compare(name, Qt::CaseInsensitive) == 0 ||
            c->Name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

QVariant TKv7PgSqlGridView::GetValueByColName(const QString &name, int recordIndex) const {
    TGridColumn *c = ColByName(name);
    return c ? GetValueAtRecordIndex(c, recordIndex) : QVariant();
}

// A missing column, a null cell and a text that isn't a braced GUID give the same TGUID{}, so the
// caller can't tell them apart.
TGUID TKv7PgSqlGridView::GetGuidByColName(const QString &name, int recordIndex) const {
    const QVariant v = GetValueByColName(name, recordIndex);
    if (!v.isValid() || v.isNull())
        return TGUID{};
    const QString text = v.toString().trimmed();
    // Only the braced form in which uuid cells read.
    if (text.isEmpty() || !text.startsWith(QLatin1Char('{')) || !text.endsWith(QLatin1Char('}')))
        return TGUID{};
    TGUID g;
    return TryTextToGuid(text, g) ? g : TGUID{};
}

// Searches in record order for the first equal value. During a progressive load only the rows read
// so far are searched; AttendreToutesLignes can be called first when the whole list matters.
bool TKv7PgSqlGridView::SetFocusRecordAt(TGridColumn *column, const QVariant &value) {
    if (!column || !value.isValid() || value.isNull())
        return false;
    TGridDataController *dc = DataController();
    const int item = column->Index();
    for (int r = 0; r < dc->RecordCount(); ++r) {
        if (GridCompareValues(dc->Value(r, item), value) != 0)
            continue;
        if (dc->RecordToRow(r, true) < 0)
            return false; // hidden by the filter: nothing to focus
        dc->SetFocusedRecordIndex(r);
        // In persistent mode the selection is the set of checked records, which moving the focus
        // must not erase. In the other modes the focused record replaces the selection.
        if (!OptionsSelection().MultiSelect ||
            OptionsSelection().MultiSelectMode != TGridMultiSelectMode::Persistent) {
            dc->ClearSelection();
            dc->SelectRecord(r, true);
        }
        MakeFocusedRowVisible();
        return true;
    }
    return false;
}

bool TKv7PgSqlGridView::IsValueEdited(int recordIndex, TGridColumn *column) const {
    return column && FDataSource->IsEdited(recordIndex, column->Index());
}

// ---------------------------------------------------------------------------------------------
// Default options

void TKv7PgSqlGridView::AppliquerOptionsDefaut() {
    InitNavigateur();
    InitPanneauRecherche();
    InitControleurDonnees();
    InitLigneFiltre();
    InitComportement();
    InitPersonnalisation();
    InitOptionsDonnees();
    InitSelection();
    InitOptionsView();
    // Called once, after the options are all set, so the view takes them into account together.
    OptionsChanged();
}

void TKv7PgSqlGridView::InitNavigateur() {
    TGridNavigatorOptions &n = Navigator();
    n.ConfirmDelete = true;
    n.ButtonVisible[6] = false;
    n.ButtonVisible[7] = true;
    n.ButtonVisible[8] = true;
    for (int i = 9; i <= 12; ++i)
        n.ButtonVisible[i] = false;
    n.InfoPanelDisplayMask = QStringLiteral("[RecordIndex]/[RecordCount]");
    n.InfoPanelVisible = true;
    n.Visible = true;
}

void TKv7PgSqlGridView::InitPanneauRecherche() {
    FindPanel().InfoText = QStringLiteral("Entrer le texte à rechercher");
    FindPanel().UseExtendedSyntax = true;
    FindPanel().HighlightSearchResults = true;
}

void TKv7PgSqlGridView::InitControleurDonnees() {
    TGridControllerOptions &o = DataController()->Options();
    // Starts from the default options, so those not set below don't keep an earlier value.
    o = TGridControllerOptions();
    o.AssignGroupingValues = true;
    o.SaveExpanding = true;
    o.FocusTopRowAfterSorting = true;
    o.MultiSelectionSyncGroupWithChildren = true;
    o.SummaryNullIgnore = true;
    o.SummaryMultipleSelectedRecords = true;
    DataController()->SetFilterActive(true);
}

void TKv7PgSqlGridView::InitLigneFiltre() {
    SetDateTimeFilterFormat(QStringLiteral("dd/mm/yy hh:mm"));
    FilterRow().InfoText = QStringLiteral("Cliquer ici pour définir un filtre");
    FilterRow().Visible = false;
}

void TKv7PgSqlGridView::InitComportement() {
    TGridOptionsBehavior &b = OptionsBehavior();
    b.AlwaysShowEditor = b.CellHints = b.NavigatorHints = b.ColumnHeaderHints = b.DragDropText = true;
    b.DragFocusing = true;
    b.FocusFirstCellOnNewRecord = b.GoToNextCellOnEnter = b.IncSearch = b.FocusCellOnCycle = true;
    b.RecordScrollByRecord = true;
    b.PullFocusing = true;
}

void TKv7PgSqlGridView::InitPersonnalisation() {
    OptionsCustomize().ColumnHiding = true;
    OptionsCustomize().ColumnsQuickCustomization = true;
    OptionsCustomize().ColumnsQuickCustomizationReordering = true;
}

void TKv7PgSqlGridView::InitOptionsDonnees() {
    TGridOptionsData &d = OptionsData();
    // With editing on, changed cells land in the data source's edit map, where IsValueEdited finds
    // them.
    d.Appending = d.CancelOnExit = d.Deleting = d.DeletingConfirmation = d.Editing = true;
    d.Inserting = false;
}

void TKv7PgSqlGridView::InitSelection() {
    TGridOptionsSelection &s = OptionsSelection();
    s.CellMultiSelect = false;
    s.CellSelect = false;
    s.CheckBoxIndicator = true;
    s.CheckBoxDataRows = s.CheckBoxGroupRows = s.CheckBoxColumnHeader = true;
    s.ClearPersistentSelectionOnOutsideClick = true;
    s.HideFocusRect = false;
    s.HideSelection = false;
    s.InvertSelect = true;
    s.MultiSelect = true;
    // This is the mode SetFocusRecordAt tests for: with these defaults, focusing a record by value
    // leaves the checked records as they are.
    s.MultiSelectMode = TGridMultiSelectMode::Persistent;
    s.UnselectFocusedRecordOnExit = false;
    s.ShowCheckBoxesDynamically = false;
}

void TKv7PgSqlGridView::InitOptionsView() {
    TGridOptionsView &v = OptionsView();
    v.NoDataToDisplayInfoText = QStringLiteral("Pas de données à afficher");
    v.GroupByHeaderLayoutHorizontal = true;
    v.GroupFooters = TGridGroupFooters::VisibleWhenExpanded;
    v.CellEndEllipsis = v.FooterAutoHeight = v.HeaderEndEllipsis = v.Indicator = true;
}
