/*
 * Turns the header lines of a reception into prepared SQL statements for one master table and its
 * detail levels. The constructor and the Set methods each read the host's current line and record
 * it; PrepareMasterStatement and PrepareDetailStatements then build the statements from what was
 * recorded. fMyTableDet, set by SetTableDet, directs later column and assignment lines to a level
 * instead of the master. Cancelled names, no-space names and references must be recorded before
 * SetChamps, which hands them to the fields it creates, and levels must be declared before the
 * master statement, whose form depends on their count.
 */
#include "exchange/Kv7FieldList.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "exchange/Kv7ExchangeText.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

// Stored in fListUnique by an empty UNIQUE line, to tell "no identification wanted" from an empty
// list, which means that no such line came and an index may be used instead.
const QString TMyFields::UniqueNone = QStringLiteral("XX_NONE_XX");

namespace {

const QLatin1StringView Crlf("\r\n");

// The identifiers of S one after the other, each read where the previous one let the scan go on.
QStringList Identifiers(const QString &S, bool ADotted) {
    QStringList names;
    QStringView rest(S);
    // Ends because NextIdentifier moves by at least one character on non-empty text. For "NOM,
    // CODE" the first call gives NOM and position 6, so the rest is "CODE".
    while (!rest.isEmpty()) {
        int pos = 1;
        const QString name = NextIdentifier(rest, pos, ADotted);
        if (!name.isEmpty())
            names.append(name);
        rest = rest.sliced(std::min<qsizetype>(pos - 1, rest.size()));
    }
    return names;
}

bool IsIdentifierChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// The parameter :AName stands in W (not as the start of a longer name).
bool ParamIn(const QString &W, const QString &AName) {
    const QString param = u':' + AName;
    // A hit that begins a longer name does not end the search: for ID in ":ID_CLIENT AND x = :ID"
    // the first hit is followed by "_" and only the second counts.
    for (qsizetype at = W.indexOf(param, 0, Qt::CaseInsensitive); at >= 0;
         at = W.indexOf(param, at + 1, Qt::CaseInsensitive)) {
        const qsizetype after = at + param.size();
        if (after >= W.size() || !IsIdentifierChar(W[after]))
            return true;
    }
    return false;
}

// Trailing blanks, then one trailing comma, off.
void TrimList(QString &s) {
    // Takes off what the last Add left behind: "nom, code, " becomes "nom, code".
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    if (s.endsWith(u','))
        s.chop(1);
}

// The lists of names searched without regard to case.
bool ListHolds(const QStringList &list, const QString &name) {
    return list.contains(name, Qt::CaseInsensitive);
}

// A name that is written into statements as it stands must be one plain identifier.
void CheckTableName(const QString &ATable) {
    // Comparing with the whole text refuses anything after the identifier: "ART X" reads as "ART"
    // and differs. A name in double quotes passes, as GetIdentifier keeps its quotes.
    if (ATable.isEmpty() || GetIdentifier(ATable, false) != ATable)
        throw Exception(QStringLiteral("Nom de table invalide : ") + ATable);
}

// The error box of a uniqueness test, on the main thread. The reception does not wait for it:
// it stops at once, and a worker blocked on the main thread could never be stopped.
void ShowUniqueTestError(const QString &AText) {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        Prompts::ShowError(AText);
        return;
    }
    // The text is captured by value because the caller has gone on, and its string may be
    // destroyed, by the time the main thread runs this.
    QMetaObject::invokeMethod(
        app, [AText] { Prompts::ShowError(AText); }, Qt::QueuedConnection);
}

// The columns and parameters of an insert or update statement being built.
struct TStatementParts {
    TUpdateType Mode;
    QString Head;
    QString Values;
    QStringList Columns; // lower case

    // For NOM, an insert gets "nom, " in Head and ":NOM, " in Values, and an update gets "nom =
    // :NOM, " in Head. A delete has no column list, so only Columns grows. Nothing here refuses a
    // repeated name: callers ask Holds where a name may come twice.
    void Add(const QString &AName) {
        const QString column = AName.toLower();
        if (Mode == UP_INSERT) {
            Head += column + QStringLiteral(", ");
            Values += u':' + AName + QStringLiteral(", ");
        } else if (Mode == UP_UPDATE) {
            Head += column + QStringLiteral(" = :") + AName + QStringLiteral(", ");
        }
        Columns.append(column);
    }
    bool Holds(const QString &AName) const { return Columns.contains(AName.toLower()); }
};

} // namespace

// ---- The master and the levels ----

int TInfoFields::IndexofNameField(const QString &st) const {
    // The name may come with its double quotes, while the comparison is made without them.
    QString name = st;
    if (name.startsWith(u'"'))
        name.remove(0, 1);
    if (name.endsWith(u'"'))
        name.chop(1);
    // Searched from the end, so that among fields of the same name the one added last is found.
    for (int i = int(fMyFields.size()) - 1; i >= 0; --i)
        if (fMyFields[size_t(i)]->NameField().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The list keeps ownership. Fields are held by unique_ptr, so the pointer stays valid while others
// are appended, which FcodecatField relies on; it is null when the name is unknown.
TMyField *TInfoFields::GetItems(const QString &name) const {
    const int i = IndexofNameField(name);
    return i < 0 ? nullptr : fMyFields[size_t(i)].get();
}

TMyField *TInfoFields::Append(IReceptionHote *aSavRest, TPgTableInfo *aTable, const QString &aname, bool Anul,
                              bool aNoSpace, const TReferenceField *apRefField) {
    fMyFields.push_back(std::make_unique<TMyField>(aSavRest, aTable, aname, Anul, aNoSpace, apRefField));
    return fMyFields.back().get();
}

bool TInfoFields::FillAffecter(IReceptionHote *aSavRest, TPgTableInfo *aTable,
                               const TReferenceField *apRefField) {
    if (fListAffecter.isEmpty())
        return false;
    // The identifier that starts a line names its field, and SetAffectSQl gets the whole line. A
    // name not yet in the list is created as a field that is not cancelled and has the no-space
    // setting, so this can lengthen fMyFields and must not run inside a loop over it.
    for (const QString &value : std::as_const(fListAffecter)) {
        const QString name = GetIdentifier(value.trimmed(), false);
        TMyField *f = GetItems(name);
        if (!f)
            f = Append(aSavRest, aTable, name, false, true, apRefField);
        f->SetAffectSQl(value);
        f->fAffect = true;
    }
    return true;
}

// The result tells the caller whether a column is to be added to the statement: true only for a
// new field that is not cancelled. For a known name only the category mark is updated, and
// FcodecatField follows it, being reset when the field it points to loses the mark.
bool Tinfo::add(IReceptionHote *aSavRest, const TReferenceField *apRefField, const QString &aname, bool Anul,
                bool aNoSpace, bool aIsCodecat) {
    if (TMyField *f = GetItems(aname)) {
        f->SetIsCodecat(aIsCodecat);
        if (aIsCodecat)
            FcodecatField = f;
        else if (FcodecatField == f)
            FcodecatField = nullptr;
        return false;
    }
    TMyField *f = Append(aSavRest, fTable.get(), aname, Anul, aNoSpace, apRefField);
    f->SetIsCodecat(aIsCodecat);
    if (aIsCodecat)
        FcodecatField = f;
    return !f->Annule();
}

bool TinfoDetail::addDetail(IReceptionHote *aSavRest, const TReferenceField *apRefField, const QString &aname,
                            bool Anul, bool aNoSpace) {
    // A known name keeps its first field and settings, and the result is false as for a cancelled
    // one.
    if (GetItems(aname))
        return false;
    return !Append(aSavRest, fTableDet.get(), aname, Anul, aNoSpace, apRefField)->Annule();
}

// ---- The field list ----

TMyFields::TMyFields(IReceptionHote *aSaveRest) : fSavRest(aSaveRest) {
    // "ARTICLE, UPDATE" gives the table ARTICLE and an update. The mode is known by its first
    // three letters, in English or French, and an unknown or empty one means an insert. Without a
    // comma, FUpdType keeps the value it was declared with.
    const QString value = fSavRest->Curligne().trimmed().toUpper();
    const qsizetype comma = value.indexOf(u',');
    if (comma >= 0) {
        fMyTable = value.left(comma).trimmed();
        const QString mode = value.mid(comma + 1).trimmed();
        auto starts = [&](const char *word) { return mode.startsWith(QLatin1StringView(word)); };
        if (starts("INS") || starts("APP"))
            FUpdType = UP_INSERT;
        else if (starts("DEL") || starts("EFF"))
            FUpdType = UP_DELETE;
        else if (starts("UPD") || starts("MOD"))
            FUpdType = UP_UPDATE;
        else
            FUpdType = UP_INSERT;
    } else {
        fMyTable = value;
    }
    // Must come before the table is looked up, since the name goes unescaped into the statements
    // built later.
    CheckTableName(fMyTable);
    fifRecordExist = IFX_IGNORE;
    fFields.fTable = std::make_unique<TPgTableInfo>(fMyTable, Database());
    fibsqlCodeTable = TKvPgSql::CreateWrite(Database(), QString());
    ibDelMaitreOnError = TKvPgSql::CreateWrite(Database(), QString());
}

TMyFields::~TMyFields() = default;

TKvPgDataBase *TMyFields::Database() const {
    return fSavRest->IBDatabase();
}

// Levels count from 1 and level n sits at index n - 1; 0 means that the table is not a declared
// level, which is also the answer for a master that is not one.
int TMyFields::LevelOf(const QString &aTable) const {
    for (int i = 1; i <= fCountDet; ++i)
        if (fFieldsdet[size_t(i - 1)].fTableDet->TableName().compare(aTable, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

const TInfoFields *TMyFields::FieldsOf(const QString &aTable) const {
    // The master is compared first, so its name leads to the master's fields even if a level has
    // the same name.
    if (aTable.compare(fMyTable, Qt::CaseInsensitive) == 0)
        return &fFields;
    const int level = LevelOf(aTable);
    return level ? &fFieldsdet[size_t(level - 1)] : nullptr;
}

TinfoDetail &TMyFields::DeclareLevel(const QString &aTable, const QString &aCodeDet,
                                     const QString &aCodeMaitre) {
    // A level declared before is returned as it is: the link columns passed this time are not
    // recorded.
    if (const int level = LevelOf(aTable))
        return fFieldsdet[size_t(level - 1)];
    CheckTableName(aTable);
    const int count = fCountDet + 1;
    if (count > MaxDetail)
        throw Exception(QStringLiteral("Nombre maximum de niveaux atteint MAXDETAIL:") +
                        QString::number(count));
    TinfoDetail &det = fFieldsdet[size_t(count - 1)];
    det.fTableDet = std::make_unique<TPgTableInfo>(aTable, Database());
    det.fMyFields.clear();
    det.fListAffecter.clear();
    det.fCodeDet = aCodeDet;
    det.fCodeMaitre = aCodeMaitre;
    det.fibsqlDet = TKvPgSql::CreateWrite(Database(), QString());
    det.fibsqlDel = TKvPgSql::CreateWrite(Database(), QString());
    // The count goes up last. If creating the table information or a statement throws, the level
    // stays undeclared, and the next attempt starts the same slot afresh, which is why its lists
    // are cleared above.
    fCountDet = count;
    return det;
}

// ---- Header lines ----

void TMyFields::SetCategorie() {
    // Each line replaces the value, but the table is looked up and the query prepared only the
    // first time.
    CategorieEgal = fSavRest->Curligne();
    if (Iscategorie)
        return;
    Iscategorie = true;
    if (TableCat.isEmpty())
        fFields.fTable->FindTableCategorie(TableCat, Categorie, CodeCat);
    ibsqlCat = TKvPgSql::CreateRead(Database(), QStringLiteral("SELECT id FROM ") + TableCat.toLower() +
                                                    QStringLiteral(" WHERE (") + Categorie.toLower() +
                                                    QStringLiteral(" = :CAT)"));
    ibsqlCat->Prepare();
}

void TMyFields::SetChamps() {
    const bool detail = !fMyTableDet.isEmpty();
    // fMyTableDet is set only after DeclareLevel has succeeded, so LevelOf gives at least 1 here
    // and the index is valid.
    TinfoDetail *det = detail ? &fFieldsdet[size_t(LevelOf(fMyTableDet) - 1)] : nullptr;
    const QString table = detail ? fMyTableDet : fMyTable;
    const TDataRow &cols = fSavRest->Cols();
    QStringList seen;
    for (qsizetype c = 0; c < cols.Count(); ++c) {
        const QString name = cols.Texte(c).trimmed().toUpper();
        // A name given twice keeps one field and takes no place: the names after it take the
        // columns one place earlier.
        if (ListHolds(seen, name))
            continue;
        seen.append(name);
        // Cancelled and no-space names are accepted in two forms: CODE applies to whichever table
        // has its columns declared, ART.CODE only to the table ART.
        const QString dotted = table + u'.' + name;
        const bool anul = ListHolds(fListAnnule, name) || ListHolds(fListAnnule, dotted);
        const bool noSpace = ListHolds(fListNoSpace, name) || ListHolds(fListNoSpace, dotted);
        if (detail)
            det->addDetail(fSavRest, fpRefField, name, anul, noSpace);
        else
            fFields.add(fSavRest, fpRefField, name, anul, noSpace, false);
    }
    FNbcol = int(cols.Count());
}

void TMyFields::SetTableDet() {
    // Reads the level's table, its link column and the master column: "LIGNE, DOC_ID, ID" gives
    // LIGNE and position 8, so the rest is "DOC_ID, ID". Either column may be missing;
    // PrepareDetailStatement then adds no link column.
    const QString value = fSavRest->Curligne().trimmed().toUpper();
    int pos = 1;
    const QString table = NextIdentifier(value, pos, false);
    if (table.isEmpty())
        throw Exception(QStringLiteral("Erreur de syntaxe :") + value);
    QStringView rest = QStringView(value).sliced(std::min<qsizetype>(pos - 1, value.size()));
    const QString codeDet = NextIdentifier(rest, pos, false);
    rest = rest.sliced(std::min<qsizetype>(pos - 1, rest.size()));
    const QString codeMaitre = GetIdentifier(rest, false);
    DeclareLevel(table, codeDet, codeMaitre);
    fMyTableDet = table;
}

void TMyFields::SetReference() {
    const QString value = fSavRest->Curligne().trimmed().toUpper();
    const QStringList names = Identifiers(value, false);
    auto record = std::make_unique<TReferenceField>();
    if (names.size() < 1)
        throw Exception(QStringLiteral("Erreur de syntaxe DEST. ") + value);
    if (names.size() < 2)
        throw Exception(QStringLiteral("Erreur de syntaxe REF. FIELD ") + value);
    if (names.size() < 3)
        throw Exception(QStringLiteral("Erreur de syntaxe TABLE ") + value);
    // The names come in a fixed order: destination field, searched field, table, then the column
    // to fetch, "id" when it is left out.
    record->DestField = names[0];
    record->locatfield = names[1];
    record->locatTble = names[2];
    record->locateCde = names.size() > 3 ? names[3] : QStringLiteral("id");
    // The records form a chain with the newest first. FReferences owns them and the links are
    // plain pointers, so a record must stay there as long as fields may use the chain. A field
    // receives the chain as it stands when it is created.
    record->next = fpRefField;
    fpRefField = record.get();
    FReferences.push_back(std::move(record));
}

void TMyFields::SetAnnule() {
    // Read with dots allowed, so that ART.CODE stays one name; several lines add up.
    fListAnnule.append(Identifiers(fSavRest->Curligne().trimmed().toUpper(), true));
}

void TMyFields::SetNoSpace() {
    fListNoSpace.append(Identifiers(fSavRest->Curligne().trimmed().toUpper(), true));
}

void TMyFields::SetUnique() {
    const QString value = fSavRest->Curligne().trimmed().toUpper();
    if (value.isEmpty())
        fListUnique.append(UniqueNone);
    else
        fListUnique.append(Identifiers(value, false));
}

void TMyFields::SetWhere() {
    ClauseWhere = fSavRest->Curligne();
    // The keyword is optional in the line, and the text keeps its own case, since it may hold
    // literal values.
    if (!ClauseWhere.trimmed().toUpper().startsWith(QLatin1StringView("WHERE")))
        ClauseWhere = QStringLiteral("WHERE ") + ClauseWhere;
}

void TMyFields::AddAffecter() {
    const QString value = fSavRest->Curligne();
    // Before any level is declared the line belongs to the master. It is kept as text here and
    // read by FillAffecter when the statements are built.
    if (fMyTableDet.isEmpty()) {
        fFields.fListAffecter.append(value);
        return;
    }
    if (fMyTableDet.compare(fMyTable, Qt::CaseInsensitive) == 0)
        return;
    fFieldsdet[size_t(LevelOf(fMyTableDet) - 1)].fListAffecter.append(value);
}

void TMyFields::SetCodeTable() {
    const QString value = fSavRest->Curligne().trimmed().toUpper();
    const QStringList names = Identifiers(value, false);
    if (names.isEmpty())
        throw Exception(QStringLiteral("Erreur de syntaxe: CODETABLE=") + value);
    fCodeTable_nomtable = names[0];
    fcodetable_code = names.size() > 1 ? names[1] : QStringLiteral("id");
    fListCodesTransf = std::make_unique<QStringList>();
}

void TMyFields::SetUpdSql() {
    const QString value = fSavRest->Curligne().trimmed();
    fCodeTransf = GetIdentifier(value, false).toUpper();
    if (fCodeTransf.isEmpty())
        throw Exception(QStringLiteral("Erreur de syntaxe :") + value);
}

void TMyFields::SetIfExist() {
    const QString value = fSavRest->Curligne().trimmed().toUpper();
    // Words are looked for anywhere in the line and the first group wins: "REMPLACER" gives
    // IFX_DELETE and "ERREUR" gives IFX_ERROR. Any other text, an empty line included, gives
    // IFX_IGNORE.
    auto holds = [&](const char *word) { return value.contains(QLatin1StringView(word)); };
    if (holds("REP") || holds("REM") || holds("ECR"))
        fifRecordExist = IFX_DELETE;
    else if (holds("ERR"))
        fifRecordExist = IFX_ERROR;
    else
        fifRecordExist = IFX_IGNORE;
}

void TMyFields::SetMatching() {
    ClauseMaching = fSavRest->Curligne().trimmed().toUpper();
    // ON CONFLICT needs its columns in parentheses: "CODE" becomes "(CODE)".
    if (!ClauseMaching.startsWith(u'('))
        ClauseMaching = u'(' + ClauseMaching + u')';
}

void TMyFields::SetExecute() {
    ExecuteSQlString = fSavRest->Curligne();
}

// ---- Statements ----

void TMyFields::AddSqltext(const QString &aSQLText) {
    AddSqltext(fMyTable, aSQLText);
}

void TMyFields::AddSqltext(const QString &aTable, const QString &aSQLText) {
    // Finds the statement that belongs to the table, the master's before a level's; the new text
    // replaces the previous one and is prepared at once, so an SQL error shows up here and not at
    // the first row.
    std::unique_ptr<TKvPgSql> *target = nullptr;
    if (aTable.compare(fMyTable, Qt::CaseInsensitive) == 0)
        target = &fFields.fibsql;
    else if (const int level = LevelOf(aTable))
        target = &fFieldsdet[size_t(level - 1)].fibsqlDet;
    else
        throw Exception(QStringLiteral("La table : ") + aTable + QStringLiteral(" n'existe pas!!!"));
    if (!*target)
        *target = TKvPgSql::CreateWrite(Database(), QString());
    (*target)->SQL().SetText(aSQLText);
    (*target)->Prepare();
}

void TMyFields::AddDelSqlText(const QString &aTable) {
    const int level = LevelOf(aTable);
    if (!level)
        throw Exception(QStringLiteral("La table : ") + aTable + QStringLiteral(" n'existe pas!!!"));
    TinfoDetail &det = fFieldsdet[size_t(level - 1)];
    QString column = QStringLiteral("id");
    // The first of these columns that the table has is compared with :CODE, so the order matters:
    // a table with both codefact_id and id is emptied by codefact_id, the link and not the row's
    // own key.
    for (const char *candidate : {"codefact_id", "id", "code"}) {
        if (det.fTableDet->ExistField(QLatin1StringView(candidate))) {
            column = QLatin1StringView(candidate);
            break;
        }
    }
    if (!det.fibsqlDel)
        det.fibsqlDel = TKvPgSql::CreateWrite(Database(), QString());
    det.fibsqlDel->SQL().SetText(QStringLiteral("DELETE FROM ") + det.fTableDet->TableName().toLower() +
                                 QStringLiteral(" WHERE ") + column + QStringLiteral(" = :CODE"));
    det.fibsqlDel->Prepare();
}

bool TMyFields::add(const QString &aSQLText) {
    return add(fMyTable, aSQLText);
}

bool TMyFields::add(const QString &aTable, const QString &aSQLText) {
    TInfoFields *fields = &fFields;
    TPgTableInfo *info = fFields.fTable.get();
    // A table other than the master becomes a level if it is not one yet, without link columns.
    // The field is added with no search for its name, so a repeated name gives two fields and
    // lookups find the newer one.
    if (aTable.compare(fMyTable, Qt::CaseInsensitive) != 0) {
        TinfoDetail &det = DeclareLevel(aTable.trimmed().toUpper(), QString(), QString());
        fields = &det;
        info = det.fTableDet.get();
    }
    fields->fMyFields.push_back(std::make_unique<TMyField>(fSavRest, info, aSQLText));
    return true;
}

int TMyFields::Count(const QString &Table) const {
    const TInfoFields *fields = FieldsOf(Table);
    return fields ? int(fields->fMyFields.size()) : 0;
}

TMyField *TMyFields::MyField(const QString &Table, int I) const {
    const TInfoFields *fields = FieldsOf(Table);
    if (!fields || I < 0 || I >= int(fields->fMyFields.size()))
        return nullptr;
    return fields->fMyFields[size_t(I)].get();
}

TMyField *TMyFields::MyFieldIdx(int Idetail, const QString &NameField) const {
    // Index 0 is the master and 1 to fCountDet are the levels. A wrong index throws, whereas an
    // unknown name gives null.
    if (Idetail < 0 || Idetail > fCountDet)
        throw Exception(QStringLiteral("Indice hors limite"));
    return Idetail == 0 ? fFields.GetItems(NameField) : fFieldsdet[size_t(Idetail - 1)].GetItems(NameField);
}

QString TMyFields::Table(int I) const {
    if (I <= 0)
        return fMyTable;
    if (I > fCountDet)
        throw Exception(QStringLiteral("Idetail Out of Range Count :") + QString::number(fCountDet) +
                        QStringLiteral(" I:") + QString::number(I));
    return fFieldsdet[size_t(I - 1)].fTableDet->TableName();
}

TMyField *TMyFields::Items(const QString &AMyTable, const QString &aname) const {
    const TInfoFields *fields = FieldsOf(AMyTable);
    return fields ? fields->GetItems(aname) : nullptr;
}

// Three results are possible: empty when no UNIQUE line came, the marker when one of them was
// empty, even if others gave names, or a condition. CODE and SITE give " WHERE (code = :CODE) AND
// (site = :SITE)". Callers must test for the marker before putting the result into SQL.
QString TMyFields::UniqueCondition() const {
    if (fListUnique.isEmpty())
        return QString();
    if (fListUnique.contains(UniqueNone))
        return UniqueNone;
    QString c;
    for (const QString &name : fListUnique)
        c += (c.isEmpty() ? QStringLiteral(" WHERE (") : QStringLiteral(" AND (")) + name.toLower() +
             QStringLiteral(" = :") + name + u')';
    return c;
}

QString TMyFields::IndexCondition() const {
    // Takes the first index whose columns are all among the master's fields, as each of its
    // parameters then has a field of that name; the order of Indexs decides between several.
    for (const TPgIndexInfo &index : fFields.fTable->Indexs()) {
        bool all = true;
        for (const QString &column : index.FieldNames)
            all = all && fFields.IndexofNameField(column) >= 0;
        if (all)
            return QStringLiteral("WHERE ") + index.Fwhere;
    }
    return QString();
}

QString TMyFields::KeyCondition() const {
    // An empty UNIQUE= line turns identification off: the marker never becomes a condition.
    const QString unique = UniqueCondition();
    if (unique == UniqueNone)
        return QString();
    return unique.isEmpty() ? IndexCondition() : unique;
}

QString TMyFields::KeyColumn() const {
    const TPgTableInfo &t = *fFields.fTable;
    return !t.ExistField(QStringLiteral("id")) && t.ExistField(QStringLiteral("code"))
               ? QStringLiteral("code")
               : QStringLiteral("id");
}

void TMyFields::PrepareCodeTable(const QString &W) {
    QString table;
    QString column;
    if (!fCodeTable_nomtable.isEmpty()) {
        table = fCodeTable_nomtable;
        column = fcodetable_code;
    } else if (!fCodeTransf.isEmpty()) {
        table = fMyTable;
        column = fCodeTransf;
    } else {
        // With neither a code table nor a column to report, an empty query is left. This comes
        // before the test on W, which is required only when there is something to look up.
        fibsqlCodeTable->SQL().Clear();
        return;
    }
    if (W.isEmpty())
        throw Exception(QStringLiteral("CODETABLE=") + table +
                        QStringLiteral(" Pas de champs Unique dans la table et Clause Where absente"));
    fibsqlCodeTable->SQL().SetText(QStringLiteral("SELECT ") + column.toLower() + QStringLiteral(" FROM ") +
                                   table.toLower() + u' ' + W);
    fibsqlCodeTable->Prepare();
}

void TMyFields::PrepareMasterStatement() {
    // A statement given by the script is used as it stands only when there are no levels.
    // Otherwise it is dropped, and emptied so that PrepareUniqueTest no longer takes it into
    // account.
    if (!ExecuteSQlString.isEmpty()) {
        if (fCountDet == 0) {
            AddSqltext(ExecuteSQlString);
            return;
        }
        ExecuteSQlString.clear();
    }
    const QString table = fMyTable.toLower();
    TStatementParts s{FUpdType, {}, {}, {}};
    switch (FUpdType) {
    case UP_INSERT:
        s.Head = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (");
        s.Values = QStringLiteral(") VALUES (");
        break;
    case UP_UPDATE:
        s.Head = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ");
        break;
    case UP_DELETE:
        s.Head = QStringLiteral("DELETE FROM ") + table;
        break;
    }
    // An explicit WHERE line goes before the key. An insert has no condition of its own, hence the
    // empty W, but the code lookup still needs one and so receives where.
    const QString where = ClauseWhere.isEmpty() ? KeyCondition() : ClauseWhere;
    const QString W = FUpdType == UP_INSERT ? QString() : where;
    if (!fCodeTable_nomtable.isEmpty() || fSavRest->HasNotifyproc())
        PrepareCodeTable(where);

    // A column whose parameter stands in the condition identifies the row and is not set: with
    // "WHERE code = :CODE" an update leaves out CODE. For an insert W is empty and nothing is left
    // out for that reason.
    for (const auto &f : fFields.fMyFields)
        if (!f->Annule() && !ParamIn(W, f->NameField()))
            s.Add(f->NameField());
    // Runs after the loop above because it may create fields. Holds keeps out a column that is
    // already placed, which would otherwise be named twice in the statement.
    if (fFields.FillAffecter(fSavRest, fpRefField))
        for (const auto &f : fFields.fMyFields)
            if (f->Affect() && !f->Annule() && !s.Holds(f->NameField()))
                s.Add(f->NameField());
    // When add gives true it has created the field and set FcodecatField, so the pointer can be
    // used. When the column was already declared, add only marks it and nothing is placed a second
    // time.
    if (Iscategorie &&
        fFields.add(fSavRest, fpRefField, CodeCat, false, ListHolds(fListNoSpace, CodeCat), true))
        s.Add(fFields.FcodecatField->NameField());

    if (FUpdType != UP_DELETE)
        TrimList(s.Head);
    if (FUpdType == UP_INSERT)
        TrimList(s.Values);
    const QString conflict = ClauseMaching.isEmpty() ? QString()
                                                     : QStringLiteral(" ON CONFLICT ") + ClauseMaching +
                                                           QStringLiteral(" DO NOTHING ");
    QString sql;
    if (FUpdType == UP_INSERT) {
        sql = s.Head + s.Values;
        // With levels, the insert returns the master row's key. With DO NOTHING, PostgreSQL
        // returns no row when the conflict occurs.
        if (fCountDet > 0)
            sql += u')' + conflict + QStringLiteral(" RETURNING ") + KeyColumn() + u';';
        else if (!conflict.isEmpty())
            sql += u')' + conflict + u';';
        else
            sql += QStringLiteral(");");
    } else {
        // Without a condition the statement would touch the whole table, so it is refused.
        if (W.isEmpty())
            throw Exception(QStringLiteral("Pas de clause WHERE pour UPDATE OU DELETE: ") + s.Head);
        sql = s.Head + u' ' + W;
    }
    AddSqltext(sql);
    // From here on ClauseWhere holds the condition really used, the one derived from the key
    // included; for an insert it becomes empty, PrepareCodeTable having already received the text.
    ClauseWhere = W;
}

void TMyFields::PrepareDetailStatements() {
    for (int level = 1; level <= fCountDet; ++level)
        PrepareDetailStatement(fFieldsdet[size_t(level - 1)].fTableDet->TableName());
}

void TMyFields::PrepareDetailStatement(const QString &aTable) {
    const int level = LevelOf(aTable);
    if (!level)
        throw Exception(QStringLiteral("TABLEDETAIL=") + aTable + QStringLiteral(", La table : ") + aTable +
                        QStringLiteral(" n'existe pas!!!"));
    TinfoDetail &det = fFieldsdet[size_t(level - 1)];
    const QString T = det.fTableDet->TableName();
    // Level rows are inserted whatever the master's mode; for an update, the delete of the level's
    // rows is prepared as well at the end.
    TStatementParts s{UP_INSERT,
                      QStringLiteral("INSERT INTO ") + T.toLower() + QStringLiteral(" ("),
                      QStringLiteral(") VALUES ("),
                      {}};
    for (const auto &f : det.fMyFields)
        if (!f->Annule())
            s.Add(f->NameField());
    if (det.FillAffecter(fSavRest, fpRefField))
        for (const auto &f : det.fMyFields)
            if (f->Affect() && !f->Annule() && !s.Holds(f->NameField()))
                s.Add(f->NameField());
    const QString &D = det.fCodeDet;
    const QString &M = det.fCodeMaitre;
    // The link column is added only when both names were given and the columns do not already hold
    // it. It must exist in the level's table, and the master column must be among the level's
    // fields; otherwise the error names the table. The field is created too, so that the new
    // parameter has one.
    if (!D.isEmpty() && !M.isEmpty() && !s.Holds(D)) {
        if (!det.fTableDet->ExistField(D))
            throw Exception(QStringLiteral("TABLEDETAIL=") + T + QStringLiteral(", Le champ: ") + D +
                            QStringLiteral(" n'existe pas dans cette table !!!"));
        if (det.IndexofNameField(M) < 0)
            throw Exception(QStringLiteral("TABLEDETAIL=") + T + QStringLiteral(" La colonne Maitre :") + M +
                            QStringLiteral(" n'existe pas dans les champs de la TABLE=") + T);
        s.Add(D);
        det.addDetail(fSavRest, fpRefField, D, false, false);
    }
    TrimList(s.Head);
    TrimList(s.Values);
    AddSqltext(T, s.Head + s.Values + QStringLiteral(");"));
    if (FUpdType == UP_UPDATE)
        AddDelSqlText(T);
}

TUniqueTest TMyFields::PrepareUniqueTest(TKvPgSql &S, TKvPgSql &D) {
    // Only a plain insert is tested: a statement given by the script has its own logic, and with a
    // matching clause ON CONFLICT already deals with duplicates.
    if (FUpdType != UP_INSERT || !ExecuteSQlString.isEmpty() || !ClauseMaching.isEmpty())
        return TUniqueTest::None;
    const bool byUnique = !fListUnique.isEmpty();
    const QString C = byUnique ? UniqueCondition() : IndexCondition();
    if (C.isEmpty() || C == UniqueNone)
        return TUniqueTest::None;
    const QString table = fMyTable.toLower();
    S.SQL().SetText(QStringLiteral("SELECT 1 FROM ") + table + u' ' + C);
    D.SQL().SetText(QStringLiteral("DELETE FROM ") + table + u' ' + C);
    try {
        // The delete gets its text in both cases but is prepared only for a condition that comes
        // from UNIQUE lines; with one taken from an index, only the search in S is ready to run.
        // An SQL error in either is shown and reported as Failed instead of being thrown.
        S.Prepare();
        if (byUnique)
            D.Prepare();
    } catch (const Exception &e) {
        ShowUniqueTestError(byUnique ? e.Message() + Crlf + QStringLiteral("UNIQUE=") + C
                                     : e.Message() + Crlf + QStringLiteral("CONTRAINTE UNIQUE AUTO") + Crlf +
                                           S.SQL().Text());
        return TUniqueTest::Failed;
    }
    return TUniqueTest::Ready;
}
