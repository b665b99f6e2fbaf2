/*
 * Imports rows of values into PostgreSQL tables through statements built from a list of fields,
 * each tagged with roles such as insert, update, key or locate. When a run starts, the fields are
 * grouped into one request per table and role, then the SQL text is written with matching lists of
 * field positions, then the statements are created. For each row the values go into the fields
 * first; the writing requests then run and call the locate and key searches they depend on. Fields
 * are the shared state: a locate puts the code it finds back into its field, where later
 * statements read it.
 */
#include "exchange/Kv7ImporterCsv.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "framework/FrameRoutines.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Guid.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QWidget>

namespace {

// Table and column names go into the SQL without quotes, where case does not matter, so two names
// that differ only in case count as the same here.
bool ImpEgalTexte(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// "NULL" is NULL; "&text&" is the text between, each doubled "&" inside halved, so that a cell
// can hold the word NULL or begin and end with an ampersand.
QVariant ImpConvertirValeur(const QVariant &AValue) {
    // Numbers, dates and other typed cells pass through as they are; the text rules below concern
    // strings alone.
    if (AValue.typeId() != QMetaType::QString)
        return AValue;
    const QString t = AValue.toString();
    // The comparison is exact: "null" or " NULL " stays ordinary text.
    if (t == QLatin1String("NULL"))
        return QVariant();
    // "&NULL&" gives the text NULL, and "&a&&b&" gives "a&b". The size test keeps a lone "&" from
    // serving as both opening and closing mark; "&&" gives an empty text.
    if (t.size() >= 2 && t.startsWith(u'&') && t.endsWith(u'&'))
        return t.mid(1, t.size() - 2).replace(QLatin1String("&&"), QLatin1String("&"));
    return AValue;
}

// A value's text for a text parameter; NULL stays NULL.
void ImpDonnerTexte(TKvPgParam &AParam, const QVariant &AValue) {
    if (AValue.isNull())
        AParam.SetNull();
    else
        AParam.SetValue(AValue.toString());
}

// One name serves for each lookup: PostgreSQL accepts a savepoint name that is already in use, and
// the newest one hides the older.
const char *const ImpSavepointLookup = "kv7_lookup";

QString ImpSansCle(const QString &ASorte, const QString &ATable) {
    return ASorte + QStringLiteral("\nLa clé unique pour identifier l'enregistrement de la table ") + ATable +
           QStringLiteral("\nn'éxiste pas");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Fields

TCollectionField::TCollectionField(TCollectionFields *ACollection) : FCollection(ACollection) {}

TCollectionField::~TCollectionField() = default;

// Refuses an empty set of roles before touching the field, so a refused call leaves the previous
// roles in place.
void TCollectionField::SetUpdKInd(TUpdateKInds AKinds) {
    if (AKinds == 0)
        throw Exception(QStringLiteral("Update Kind vide"));
    FUpdKInd = AKinds;
}

// Decides in InitialiseOutPut whether a field outside the mapping takes part in the SQL. The
// number 0 and the boolean false count as values; an invalid, null or empty text value does not.
bool TCollectionField::HasValue() const {
    if (FValue.isNull() || !FValue.isValid())
        return false;
    return !(FValue.typeId() == QMetaType::QString && FValue.toString().isEmpty());
}

// Without a lookup the converted value is stored directly. With one, the value becomes the first
// parameter of the lookup query, and the field keeps the first column of the first row as text, or
// NULL when there is no row or that column is NULL.
void TCollectionField::SetValue(const QVariant &AValue) {
    const QVariant v = ImpConvertirValeur(AValue);
    if (!FFib) {
        FValue = v;
        return;
    }
    // A lookup that fails gives NULL and the row goes on; inside the run's transaction a
    // savepoint keeps the failure from spoiling the rows after it.
    TKvPgDataBase *db = FFib->Database();
    // Savepoints exist only inside a transaction, so outside one the lookup runs without this
    // protection.
    const bool protege = db && db->TransactionLevel() > 0;
    try {
        if (protege)
            db->SavePoint(ImpSavepointLookup);
        if (FFib->Params().Count() > 0)
            ImpDonnerTexte(*FFib->Params()[0], v);
        FFib->Execute();
        FValue =
            FFib->RecordCount() > 0 && !FFib->AsIsNull(0, 0) ? QVariant(FFib->AsString(0, 0)) : QVariant();
        FFib->Close();
        if (protege)
            db->ReleaseSavePoint(ImpSavepointLookup);
    } catch (const std::exception &e) {
        FValue = QVariant();
        ErrorSink::Journaliser(e, QStringLiteral("Tkv7ImporterCsv: recherche de ") + FieldName);
        if (protege)
            JournaliserEchec(QStringLiteral("Tkv7ImporterCsv: recherche de ") + FieldName,
                             [&] { db->RollBackToSavePoint(ImpSavepointLookup); });
    }
}

// The lookup statement is not copied: the target needs its own CreerLookup. The value goes through
// SetValue, so it is converted again and would run a lookup the target already has;
// TCollectionFields::Assign copies into new fields, which have none. A source without roles makes
// this throw.
void TCollectionField::Assign(const TCollectionField &ASource) {
    FieldName = ASource.FieldName;
    Table = ASource.Table;
    SetUpdKInd(ASource.UpdKInd());
    Title = ASource.Title;
    Reference = ASource.Reference;
    RefTable = ASource.RefTable;
    IsCategorie = ASource.IsCategorie;
    Sql = ASource.Sql;
    SetValue(ASource.Value());
    FConstante = ASource.FConstante;
}

// Drops the former statement first, so a field whose Sql is blank ends up without a lookup and
// SetValue stores its values directly.
void TCollectionField::CreerLookup(TKvPgDataBase *ADatabase) {
    FFib.reset();
    if (!Sql.trimmed().isEmpty())
        FFib = TKvPgSql::CreateRead(ADatabase, Sql);
}

void TCollectionField::LibererLookup() {
    FFib.reset();
}

// The list owns the field. Because it holds pointers, the returned address stays valid when later
// additions make the vector grow, until the field is removed or the list is cleared.
TCollectionField *TCollectionFields::Add() {
    FItems.push_back(std::make_unique<TCollectionField>(this));
    return FItems.back().get();
}

TCollectionField *TCollectionFields::Find(const QString &AFieldName) const {
    for (const auto &f : FItems)
        if (ImpEgalTexte(f->FieldName, AFieldName))
            return f.get();
    return nullptr;
}

// One shared role is enough for a match: searching with Upd_Insert and Upd_Update combined finds a
// field that has only Upd_Update. The first match wins, and -1 means none.
int TCollectionFields::FindField(const QString &ATable, const QString &AFieldName,
                                 TUpdateKInds AKinds) const {
    for (int i = 0; i < Count(); ++i) {
        const TCollectionField &f = *FItems[size_t(i)];
        if (ImpEgalTexte(f.FieldName, AFieldName) && ImpEgalTexte(f.Table, ATable) &&
            (f.UpdKInd() & AKinds) != 0)
            return i;
    }
    return -1;
}

void TCollectionFields::Assign(const TCollectionFields &ASource) {
    // Without this test, assigning a list to itself would clear the source before it was read.
    if (&ASource == this)
        return;
    Clear();
    for (int i = 0; i < ASource.Count(); ++i)
        Add()->Assign(*ASource.GetItem(i));
}

// Compares position by position, so the same fields in another order are not equal. Texts are
// compared without regard to case, values with their own equality.
bool TCollectionFields::Egale(const TCollectionFields &AOther) const {
    if (Count() != AOther.Count())
        return false;
    for (int i = 0; i < Count(); ++i) {
        const TCollectionField &a = *GetItem(i);
        const TCollectionField &b = *AOther.GetItem(i);
        if (!ImpEgalTexte(a.Table, b.Table) || !ImpEgalTexte(a.FieldName, b.FieldName) ||
            a.UpdKInd() != b.UpdKInd() || !ImpEgalTexte(a.Title, b.Title) ||
            !ImpEgalTexte(a.RefTable, b.RefTable) || a.IsCategorie != b.IsCategorie ||
            !ImpEgalTexte(a.Sql, b.Sql) || a.Value() != b.Value())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Requests

TRequette::~TRequette() = default;

// Requests refer to fields by position, not by pointer. The field list must therefore not be
// shortened or reordered while requests built on it are in use.
TCollectionField *TRequettes::Champ(int AIndex) const {
    return FimporterCsv->Fields().GetItem(AIndex);
}

// Fields of the same table and role share one request: two Upd_Insert fields of one table become
// two columns of a single INSERT.
void TRequettes::AddQuery(int AIndexField, TUpdateKInd AKind) {
    const QString &table = Champ(AIndexField)->Table;
    TRequette *r = Find(table, AKind);
    if (!r) {
        FItems.push_back(std::make_unique<TRequette>());
        r = FItems.back().get();
        r->FTable = table;
        r->FKind = AKind;
    }
    AddParam(*r, AIndexField);
}

TRequette *TRequettes::Find(const QString &ATable, TUpdateKInd AKind) const {
    for (const auto &r : FItems)
        if (r->FKind == AKind && ImpEgalTexte(r->FTable, ATable))
            return r.get();
    return nullptr;
}

// Finds the locates whose code feeds a column of ATable. Take a locate field with Table CLIENT,
// FieldName NOM, RefTable FACTURE and Reference CODE_CLIENT: it searches CLIENT by NOM, and the
// code found goes into FACTURE.CODE_CLIENT. Asked for FACTURE, this returns the position of that
// field.
std::vector<int> TRequettes::LocatesVers(const QString &ATable) const {
    std::vector<int> out;
    for (const auto &r : FItems)
        if (r->FKind == Upd_Locate && !r->FIndexParam.empty() &&
            ImpEgalTexte(Champ(r->FIndexParam.front())->RefTable, ATable))
            out.push_back(r->FIndexParam.front());
    return out;
}

bool TRequettes::AUneCle(const QString &ATable) const {
    for (const auto &r : FItems)
        if (r->FKind == Upd_Key && r->FTable == ATable)
            return true;
    return false;
}

// Two locates that feed the same column of the same table would put that column twice into the
// statements, so the earlier one stays and the later one goes. The scan starts again after each
// removal because positions have shifted, and ends with a pass that removes nothing.
void TRequettes::EliminerDoublonsLocate() {
    bool encore = true;
    while (encore) {
        encore = false;
        for (size_t i = 0; i < FItems.size() && !encore; ++i) {
            if (FItems[i]->FKind != Upd_Locate || FItems[i]->FIndexParam.empty())
                continue;
            const TCollectionField *a = Champ(FItems[i]->FIndexParam.front());
            for (size_t j = i + 1; j < FItems.size(); ++j) {
                if (FItems[j]->FKind != Upd_Locate || FItems[j]->FIndexParam.empty())
                    continue;
                const TCollectionField *b = Champ(FItems[j]->FIndexParam.front());
                if (ImpEgalTexte(a->RefTable, b->RefTable) && ImpEgalTexte(a->Reference, b->Reference)) {
                    FItems.erase(FItems.begin() + std::ptrdiff_t(j));
                    encore = true;
                    break;
                }
            }
        }
    }
}

// Works in two passes: the locates get their text and lose their duplicates first, since the other
// requests read the remaining locates through LocatesVers. The position lists are filled in the
// order in which the parameters stand in the text, because LierParametres binds by position; a
// change to one must be made to the other.
void TRequettes::MakeRequetteSql() {
    for (const auto &r : FItems) {
        if (r->FKind != Upd_Locate || r->FIndexParam.empty())
            continue;
        const int f = r->FIndexParam.front();
        const QString &n = Champ(f)->FieldName;
        r->FSql = QStringLiteral("SELECT CODE FROM ") + r->FTable + QStringLiteral(" WHERE ") + n +
                  QStringLiteral(" = :") + n;
        r->FIndexSQLParam = {f};
    }
    EliminerDoublonsLocate();

    // For a locate the column is its Reference, which belongs to the table being written; for an
    // ordinary field it is the FieldName. The parameter takes the column's name, as in "NUMERO=
    // :NUMERO".
    auto egal = [this](int AField, bool AReference) {
        const QString &n = AReference ? Champ(AField)->Reference : Champ(AField)->FieldName;
        return n + QStringLiteral("= :") + n;
    };
    for (const auto &rp : FItems) {
        TRequette &r = *rp;
        if (r.FKind == Upd_Locate)
            continue;
        r.FIndexSQLParam.clear();
        r.FIndexInsertSQLParam.clear();
        const std::vector<int> locates = LocatesVers(r.FTable);
        QStringList conditions;
        for (int l : locates)
            conditions << egal(l, true);
        switch (r.FKind) {
        case Upd_Key: {
            // The located columns come first in the condition, so their positions open the list
            // too. With the CLIENT locate and a key field NUMERO, the text ends in "CODE_CLIENT=
            // :CODE_CLIENT AND NUMERO= :NUMERO" and the list is the locate, then NUMERO.
            r.FIndexSQLParam = locates;
            for (int f : r.FIndexParam) {
                conditions << egal(f, false);
                AddSQLParam(r, f);
            }
            r.FSql = QStringLiteral("SELECT CODE FROM ") + r.FTable + QStringLiteral(" where ") +
                     conditions.join(QStringLiteral(" AND "));
            break;
        }
        case Upd_Update:
        case Upd_InsUpd: {
            QStringList set;
            // A plain update leaves the located columns out of SET; insert-or-update writes them
            // as well.
            if (r.FKind == Upd_InsUpd)
                for (int l : locates) {
                    set << egal(l, true);
                    AddSQLParam(r, l);
                }
            for (int f : r.FIndexParam) {
                set << egal(f, false);
                AddSQLParam(r, f);
            }
            r.FSql = QStringLiteral("UPDATE ") + r.FTable + QStringLiteral(" SET ") +
                     set.join(QStringLiteral(", "));
            // With a key request on the table, the row is addressed by the code that search
            // returned. IndexParamCode is no field position but a marker that LierParametres
            // replaces with that code. Otherwise the located columns select the rows, so several
            // may change.
            if (AUneCle(r.FTable)) {
                r.FSql += QStringLiteral(" where code = :code");
                AddSQLParam(r, IndexParamCode);
            } else {
                r.FSql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" AND "));
                for (int l : locates)
                    AddSQLParam(r, l);
            }
            // This kind needs a second statement with its own position list, since an INSERT has
            // no condition and so takes its parameters in another sequence than the UPDATE.
            if (r.FKind == Upd_InsUpd) {
                QStringList colonnes;
                for (int l : locates) {
                    colonnes << Champ(l)->Reference;
                    AddInsertSQLParam(r, l);
                }
                for (int f : r.FIndexParam) {
                    colonnes << Champ(f)->FieldName;
                    AddInsertSQLParam(r, f);
                }
                QStringList valeurs;
                for (const QString &c : colonnes)
                    valeurs << u':' + c;
                r.FSqlinsert = QStringLiteral("INSERT INTO ") + r.FTable + u'(' +
                               colonnes.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                               valeurs.join(QStringLiteral(", ")) + u')';
            }
            break;
        }
        case Upd_Insert: {
            QStringList colonnes;
            for (int l : locates) {
                colonnes << Champ(l)->Reference;
                AddSQLParam(r, l);
            }
            for (int f : r.FIndexParam) {
                colonnes << Champ(f)->FieldName;
                AddSQLParam(r, f);
            }
            QStringList valeurs;
            for (const QString &c : colonnes)
                valeurs << u':' + c;
            r.FSql = QStringLiteral("INSERT INTO ") + r.FTable + u'(' + colonnes.join(QStringLiteral(", ")) +
                     QStringLiteral(") VALUES (") + valeurs.join(QStringLiteral(", ")) + u')';
            break;
        }
        case Upd_Proc:
            // The procedure text comes from the importer as it stands, so its parameters must
            // appear in this order: the located codes, then the fields.
            r.FSql = FimporterCsv->ProcSql().join(u'\n');
            r.FIndexSQLParam = locates;
            for (int f : r.FIndexParam)
                AddSQLParam(r, f);
            break;
        case Upd_Locate:
            break;
        }
    }
}

// Must follow MakeRequetteSql, whose texts it turns into statements. The insert statement is reset
// first and stays empty for kinds other than Upd_InsUpd.
void TRequettes::CreateIBSql(TKvPgDataBase *ADataBase) {
    for (const auto &r : FItems) {
        r->Fib = TKvPgSql::CreateWrite(ADataBase, r->FSql);
        r->FibInsert.reset();
        if (r->FKind == Upd_InsUpd)
            r->FibInsert = TKvPgSql::CreateWrite(ADataBase, r->FSqlinsert);
    }
}

// Reads the lists that MakeRequetteSql fills, so it answers false for a field before that step has
// run.
bool TRequettes::ifexistFields(int AFieldIndex) const {
    for (const auto &r : FItems)
        for (int i : r->FIndexSQLParam)
            if (i == AFieldIndex)
                return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Importer

Tkv7ImporterCsv::TFabriqueFenetre &Tkv7ImporterCsv::FabriqueFenetre() {
    static TFabriqueFenetre f;
    return f;
}

Tkv7ImporterCsv::Tkv7ImporterCsv(QObject *AOwner) : QObject(AOwner), FRequettes(this) {}

Tkv7ImporterCsv::~Tkv7ImporterCsv() {
    // The statements go before the fields whose lookups and indexes they use.
    FRequettes.Clear();
}

TCollectionField *Tkv7ImporterCsv::Add(const QString &AtableName, const QString &AFieldName,
                                       TUpdateKInds AUpdKInd) {
    TCollectionField *f = FFields.Add();
    f->Table = AtableName;
    f->FieldName = AFieldName;
    // With no roles given, the field keeps those it was created with; SetUpdKInd would throw on 0.
    if (AUpdKInd != 0)
        f->SetUpdKInd(AUpdKInd);
    return f;
}

TCollectionField *Tkv7ImporterCsv::AddConstante(const QString &ATable, const QString &AFieldName,
                                                const QString &Atitle, const QString &ARefTable,
                                                const QString &ARefName, TUpdateKInds Akind,
                                                const QVariant &AValue) {
    // An existing field that shares a role is reused and gets only the value and the constant
    // mark: its title, reference and visibility stay. A new field is hidden.
    const int i = FFields.FindField(ATable, AFieldName, Akind);
    TCollectionField *f = i >= 0 ? FFields.GetItem(i) : nullptr;
    if (!f) {
        f = Add(ATable, AFieldName, Akind);
        f->Title = Atitle;
        f->RefTable = ARefTable;
        f->Reference = ARefName;
        f->visible = false;
    }
    f->SetValeurBrute(AValue);
    f->SetConstante(true);
    return f;
}

void Tkv7ImporterCsv::AppliquerDefinition(const TDefinitionImporterCsv &ADefinition) {
    FFields.Clear();
    for (const TChampImporterCsv &c : ADefinition.Champs) {
        TCollectionField *f = Add(c.Table, c.FieldName, c.UpdKInd);
        f->Title = c.Title;
        f->Reference = c.Reference;
        f->RefTable = c.RefTable;
        f->visible = c.visible;
        if (c.Constante) {
            // A GUID goes as its text form, which a uuid parameter reads.
            QVariant v = c.Valeur;
            if (v.metaType() == QMetaType::fromType<TGUID>())
                v = GuidToText(v.value<TGUID>());
            f->SetValeurBrute(v);
            f->SetConstante(true);
        }
    }
}

void Tkv7ImporterCsv::Clear() {
    FRequettes.Clear();
    FFields.Clear();
    FProcSql.clear();
    FTitre.clear();
}

// The query runs on the first call and its result is kept, so a table created later does not show
// in the stored list. The names are gathered in a local list first: if the query throws, nothing
// is stored and the next call tries again.
const QStringList &Tkv7ImporterCsv::TableNames() {
    if (!FTablenames) {
        auto q =
            TKvPgSql::CreateRead(FDatabase, QStringLiteral("SELECT tablename FROM pg_catalog.pg_tables WHERE "
                                                           "schemaname = 'public' ORDER BY tablename"));
        q->Execute();
        auto noms = std::make_unique<QStringList>();
        for (int i = 0; i < q->RecordCount(); ++i)
            noms->append(q->AsString(0, i));
        FTablenames = std::move(noms);
    }
    return *FTablenames;
}

void Tkv7ImporterCsv::CheckDatabaseConnected(bool flgDesigning) {
    if (flgDesigning && FDatabase && !FDatabase->Connected()) {
        FDatabase->SetConnected(true);
        // Remembers that the connection was opened here, so that CheckDatabaseDisConnected leaves
        // alone one that was already open.
        FdataBaseOpen = true;
    }
}

void Tkv7ImporterCsv::CheckDatabaseDisConnected() {
    if (FdataBaseOpen && FDatabase) {
        FDatabase->SetConnected(false);
        FdataBaseOpen = false;
    }
}

// Brings the importer back to the state before a run: requests and lookups go, while the field
// definitions and the values of constants stay.
void Tkv7ImporterCsv::ClearData() {
    FRequettes.Clear();
    FLocateValide = false;
    for (int i = 0; i < FFields.Count(); ++i) {
        TCollectionField *f = FFields.GetItem(i);
        f->LibererLookup();
        // What the last row of the previous run left is no constant of this one.
        if (!f->Constante())
            f->SetValeurBrute(QVariant());
    }
}

// A field joins one request for each role it has: with Upd_Key and Upd_InsUpd it serves both to
// search for the row and to write it. Its lookup is created here, before the row values arrive, so
// that SetValue can use it.
void Tkv7ImporterCsv::AddQuerys(int AFieldIndex) {
    TCollectionField *f = FFields.GetItem(AFieldIndex);
    for (TUpdateKInd role : {Upd_Insert, Upd_Update, Upd_Locate, Upd_InsUpd, Upd_Key, Upd_Proc})
        if (AUnRole(f->UpdKInd(), role))
            FRequettes.AddQuery(AFieldIndex, role);
    if (!f->Sql.trimmed().isEmpty())
        f->CreerLookup(FDatabase);
}

// ExecuterEnCadre has already added the mapped fields and emptied their values, so HasValue skips
// them here and they are not added twice. What joins now are the fields that hold a value, such as
// constants.
void Tkv7ImporterCsv::InitialiseOutPut() {
    for (int i = 0; i < FFields.Count(); ++i)
        if (FFields.GetItem(i)->HasValue())
            AddQuerys(i);
    FRequettes.MakeRequetteSql();
    FRequettes.CreateIBSql(FDatabase);
    FLocateValide = false;
}

void Tkv7ImporterCsv::SetParamSqlCol(int AIndexField, const QVariant &AValue) {
    // A new value may lead the locate to another code, so the kept result no longer holds.
    FLocateValide = false;
    FFields.GetItem(AIndexField)->SetValue(AValue);
}

// Binds by position: parameter i takes the field at AIndex[i], or ACode where the list holds
// IndexParamCode. When the two counts differ, the shorter one sets the limit.
void Tkv7ImporterCsv::LierParametres(TKvPgSql &AStmt, const std::vector<int> &AIndex, int ACode) {
    TKvPgParams &params = AStmt.Params();
    const int n = std::min(params.Count(), int(AIndex.size()));
    for (int i = 0; i < n; ++i) {
        TKvPgParam &p = *params[i];
        const QVariant v = AIndex[size_t(i)] == IndexParamCode ? QVariant(ACode)
                                                               : FFields.GetItem(AIndex[size_t(i)])->Value();
        try {
            p.SetValue(v);
        } catch (const EKvPostgreSQLError &) {
            // A number beyond the column's integer type: refused as the server refuses it, so the
            // run stops and writes nothing rather than a NULL in place of the sheet's number.
            throw;
        } catch (const std::exception &e) {
            // A value the column cannot take writes NULL; the row goes on.
            ErrorSink::Journaliser(e, QStringLiteral("Tkv7ImporterCsv: paramètre ") + p.Name());
            p.SetNull();
        }
    }
}

// Returns -1 when there is no locate request, 0 when the search found no row and 1 when it did.
// The found code replaces the search text in the field, NULL if none, and the writing statements
// bind it from there. That is why the result is kept: a second run for the same row would search
// for the code instead of the text.
int Tkv7ImporterCsv::ExecuteLocateSql() {
    if (FLocateValide)
        return FLocateResultat;
    FLocateResultat = -1;
    for (int i = 0; i < FRequettes.Count(); ++i) {
        TRequette &r = *FRequettes[i];
        if (r.FKind != Upd_Locate)
            continue;
        TCollectionField *f = FFields.GetItem(r.FIndexSQLParam.front());
        if (r.Fib->Params().Count() > 0)
            ImpDonnerTexte(*r.Fib->Params()[0], f->Value());
        r.Fib->Execute();
        const bool trouve = r.Fib->RecordCount() > 0;
        const QVariant code = trouve ? QVariant(r.Fib->AsString(0, 0)) : QVariant();
        r.Fib->Close();
        f->SetValue(code);
        FLocateResultat = trouve ? 1 : 0;
        break;
    }
    FLocateValide = true;
    return FLocateResultat;
}

// Returns -1 when the table has no key request, 0 when no row matches and otherwise the row's
// code. Callers run ExecuteLocateSql first, because the key condition may bind a code that the
// locate has just put into its field.
int Tkv7ImporterCsv::ExecuteUnqiueSql(const QString &ATable) {
    for (int i = 0; i < FRequettes.Count(); ++i) {
        TRequette &r = *FRequettes[i];
        if (r.FKind != Upd_Key || r.FTable != ATable)
            continue;
        LierParametres(*r.Fib, r.FIndexSQLParam, 0);
        r.Fib->Execute();
        const int code = r.Fib->RecordCount() > 0 ? r.Fib->AsInt32(0, 0) : 0;
        r.Fib->Close();
        return code;
    }
    return -1;
}

int Tkv7ImporterCsv::ExecuteSqlInsert(TRequette &aReq) {
    const int l = ExecuteLocateSql();
    const int k = ExecuteUnqiueSql(aReq.FTable);
    // Inserts when the key search found no row, or when there is no key and the locate did not
    // fail. So k = 7 skips a row that already exists, and k = -1 with l = 0 skips one whose
    // reference was not found.
    if (!(k == 0 || (k == -1 && l != 0)))
        return 0;
    LierParametres(*aReq.Fib, aReq.FIndexSQLParam, 0);
    aReq.Fib->Execute();
    return aReq.Fib->RowsAffected();
}

int Tkv7ImporterCsv::ExecuteSqlUpdate(TRequette &aReq) {
    const int l = ExecuteLocateSql();
    const int k = ExecuteUnqiueSql(aReq.FTable);
    // With neither key nor locate nothing would tell which row to change, so the run stops with an
    // error.
    if (k == -1 && l == -1)
        throw Exception(ImpSansCle(QStringLiteral("update"), aReq.FTable));
    // k = 12 updates the row whose code is 12; k = -1 with l = 1 updates through the located
    // columns. A key search without a match, k = 0, changes nothing and returns 0.
    if (k > 0 || (k == -1 && l == 1)) {
        LierParametres(*aReq.Fib, aReq.FIndexSQLParam, k);
        aReq.Fib->Execute();
        return aReq.Fib->RowsAffected();
    }
    return 0;
}

int Tkv7ImporterCsv::ExecuteSqlInsertorUpdate(TRequette &aReq) {
    const int l = ExecuteLocateSql();
    const int k = ExecuteUnqiueSql(aReq.FTable);
    if (k == -1 && l == -1)
        throw Exception(ImpSansCle(QStringLiteral("Insert or update"), aReq.FTable));
    // k = 0, or a missed locate where there is no key, selects the INSERT; other cases select the
    // UPDATE. The position list must come from the same choice, since the two statements take
    // their parameters in different orders.
    TKvPgSql &stmt = (k == 0 || (k == -1 && l == 0)) ? *aReq.FibInsert : *aReq.Fib;
    LierParametres(stmt, &stmt == aReq.FibInsert.get() ? aReq.FIndexInsertSQLParam : aReq.FIndexSQLParam, k);
    stmt.Execute();
    return stmt.RowsAffected();
}

int Tkv7ImporterCsv::ExecuteSqlProc(TRequette &aReq) {
    ExecuteLocateSql();
    LierParametres(*aReq.Fib, aReq.FIndexSQLParam, 0);
    aReq.Fib->Execute();
    int result;
    // A statement without result columns reports its affected rows. One that returns columns
    // counts as a success, 1, when its first value is above 0, and as 0 otherwise or when it
    // returns no row.
    if (aReq.Fib->FieldCount() == 0)
        result = aReq.Fib->RowsAffected();
    else
        result = aReq.Fib->RecordCount() > 0 && aReq.Fib->AsInt32(0, 0) > 0 ? 1 : 0;
    aReq.Fib->Close();
    return result;
}

int Tkv7ImporterCsv::Executer(TRequette &aReq) {
    switch (aReq.FKind) {
    case Upd_Insert:
        return ExecuteSqlInsert(aReq);
    case Upd_Update:
        return ExecuteSqlUpdate(aReq);
    case Upd_InsUpd:
        return ExecuteSqlInsertorUpdate(aReq);
    case Upd_Proc:
        return ExecuteSqlProc(aReq);
    // Searches do not run on their own: the writing requests call them when needed.
    case Upd_Locate:
    case Upd_Key:
        break;
    }
    return 0;
}

void Tkv7ImporterCsv::ActivateTransaction() {
    FDatabase->BeginTransaction();
}

void Tkv7ImporterCsv::DeActivateTransaction(bool AEchec) {
    // Without an open transaction there is nothing to end. RollBackTransaction is used for a
    // failure that left the transaction healthy; a success, or a failure that broke it, goes
    // through EndTransaction.
    if (FDatabase->TransactionLevel() <= 0)
        return;
    if (!AEchec || !FDatabase->EnTransactionSaine())
        FDatabase->EndTransaction();
    else
        FDatabase->RollBackTransaction();
}

// Sets up a run around ACorps: clean state, begin event, transaction, statements, rows, end. From
// the attempt to open the transaction onwards, the paths that return or rethrow a caught error
// call the end event first, with the successes counted so far.
int Tkv7ImporterCsv::ExecuterEnCadre(const std::vector<int> &AChamps,
                                     const std::function<bool(int &ASucc)> &ACorps) {
    ClearData();
    if (OnImporterJobBegin)
        OnImporterJobBegin(this);
    int succes = 0;
    auto fin = [&] {
        if (OnImporterJobEnd)
            OnImporterJobEnd(this, succes);
    };
    try {
        ActivateTransaction();
    } catch (...) {
        fin();
        throw;
    }
    bool complet = false;
    try {
        for (int c : AChamps) {
            // A mapped field takes the sheet's values, whatever it held before.
            FFields.GetItem(c)->SetValeurBrute(QVariant());
            FFields.GetItem(c)->SetConstante(false);
            AddQuerys(c);
        }
        InitialiseOutPut();
        // The body's answer decides the outcome: false asks for a rollback without raising an
        // error.
        complet = ACorps(succes);
    } catch (const std::exception &) {
        // The row's own error is what the user must read: a failure to end the transaction it
        // broke only follows from it, and goes to the log.
        try {
            DeActivateTransaction(true);
        } catch (const std::exception &suite) {
            ErrorSink::Journaliser(suite, QStringLiteral("Fin de la transaction d'une importation en échec"));
        }
        fin();
        throw;
    }
    try {
        DeActivateTransaction(!complet);
    } catch (...) {
        fin();
        throw;
    }
    fin();
    return succes;
}

// Asks ALigne for rows until it returns false. Values match AChamps by position, and all of a
// row's fields are set before its first request runs, since a locate or key search may need
// several of them.
int Tkv7ImporterCsv::ExecuterImport(const std::vector<int> &AChamps,
                                    const std::function<bool(std::vector<QVariant> &)> &ALigne,
                                    const std::function<void(int ARequete, int AResultat)> &AResultat) {
    return ExecuterEnCadre(AChamps, [&](int &succes) {
        std::vector<QVariant> valeurs(AChamps.size());
        while (ALigne(valeurs)) {
            for (size_t i = 0; i < AChamps.size() && i < valeurs.size(); ++i)
                SetParamSqlCol(AChamps[i], valeurs[i]);
            for (int r = 0; r < FRequettes.Count(); ++r) {
                TRequette &req = *FRequettes[r];
                if (req.FKind == Upd_Locate || req.FKind == Upd_Key)
                    continue;
                const int res = Executer(req);
                // Counts requests, not rows: a row that feeds two tables can add 2. Only a result
                // of exactly 1 counts.
                if (res == 1)
                    ++succes;
                if (AResultat)
                    AResultat(r, res);
            }
        }
        return true;
    });
}

void Tkv7ImporterCsv::ShowGrid(bool AshowSetup) {
    // The cast gives a null pointer when the importer's parent is not a widget, and the factory
    // then gets no owner window. With no factory assigned, the user sees a message instead.
    if (const TFabriqueFenetre &fabrique = FabriqueFenetre()) {
        fabrique(*this, qobject_cast<QWidget *>(parent()), AshowSetup);
        return;
    }
    Prompts::ShowInformation(TexteFonctionnaliteEnMigration(QStringLiteral("Import de fichiers CSV")));
}
