// The run of rows of one table block: each master row (with its detail rows) is written under a
// savepoint, so that a row the reception logs and passes over leaves the transaction usable and
// the reception still commits the others.

#include "data/KvPgBinary.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "exchange/Kv7ExchangeText.h"
#include "exchange/Kv7FieldList.h"

namespace {

const QLatin1StringView RowsCrlf("\r\n");
// One name serves every row: a row releases the savepoint, after a rollback to it if the row
// failed, before the next row sets it again. Savepoints therefore do not pile up in a long run.
const QByteArray RowSavePoint("kv7_ligne");

// A field's value into a parameter: null for an empty value or NULL, the bytes of a binary
// value, else the text, which the parameter converts to its own type.
void RowsSetParam(TKvPgParam &p, const QString &AValue, TMyFieldType AType) {
    // The test for an empty value comes before the type is looked at, so an empty text is sent as
    // NULL for a number or a binary column too, and no conversion of an empty text is attempted.
    if (IsNullField(AValue)) {
        p.SetValue(QVariant());
        return;
    }
    // A binary parameter is typed as Bytea even when it is NULL. A text that holds MEMO anywhere
    // is not decoded at all, and a value that decodes to zero bytes is sent as NULL rather than as
    // an empty byte string.
    if (AType == TF_BLOB) {
        p.Clear();
        if (AValue.contains(QLatin1StringView("MEMO"))) {
            p.SetNull(PgOid::Bytea);
            return;
        }
        const QByteArray bytes = DecodeBinaryValue(AValue);
        if (bytes.isEmpty())
            p.SetNull(PgOid::Bytea);
        else
            p.SetAsBytes(bytes);
        return;
    }
    p.SetValue(QVariant(AValue));
}

// The first column of the first row, empty when there is none; the result is closed.
QString RowsFirstCell(TKvPgSql &q) {
    // A missing row, a missing column and a NULL cell all give the same empty string, so callers
    // such as locate and excutesql only have to test for emptiness. The text is taken before
    // Close, which ends the use of the result.
    QString result;
    if (q.RecordCount() > 0 && q.FieldCount() > 0 && !q.AsIsNull(0, 0))
        result = q.AsString(0, 0);
    q.Close();
    return result;
}

// Builds the exception and leaves the throw to the caller. Its type is the plain Exception, which
// Tolerated does not accept, so a statement naming an unknown field ends the whole run instead of
// being logged as one bad row.
Exception MissingParam(const QString &AName, const TKvPgSql &AStatement) {
    return Exception(QStringLiteral("Le paramètre sql ") + AName +
                     QStringLiteral(" n'existe pas dans la liste") + RowsCrlf + QStringLiteral("Requête : ") +
                     AStatement.SQL().Text());
}

} // namespace

// ---- Reading on ----

bool TMyFields::EmptyRow() const {
    // A row without columns is empty, and so is a row with one blank column. A row with two blank
    // columns is not: it passes here and is turned down later by FillParamFields, which finds no
    // value in it.
    const TDataRow &cols = fSavRest->Cols();
    if (cols.Count() == 0)
        return true;
    return cols.Count() == 1 && cols.Texte(0).trimmed().isEmpty();
}

// Moves on to the next master row. False means that a data row is now current; true means that the
// run is over, either at the end of the file (FEof) or on a header line (FHeaderPending). Blank
// lines and category lines that this run can handle are consumed on the way.
bool TMyFields::NextDataRow() {
    for (;;) {
        if (!fSavRest->ReadNextLine()) {
            FEof = true;
            return true;
        }
        const SetEgal key = fSavRest->CurEgal();
        if (key == EG_DATAROW) {
            if (EmptyRow())
                continue;
            return false;
        }
        // A category that the statements of this run were built without: the interpreter hands
        // it over and the next run builds them with the category column.
        if (key == EG_CATEGORIE && fFields.FcodecatField) {
            SetCategorie();
            continue;
        }
        // The header line has been read but belongs to the next block. It is kept as the pending
        // line, and ExecuteRestore dispatches it without reading again; without this the TABLE= or
        // SQL= line that ended the rows would be lost.
        FHeaderPending = true;
        fSavRest->KeepPending();
        return true;
    }
}

// Here a blank row ends the group instead of being skipped, because the export writes one after
// the detail rows of a master. In that case neither FEof nor FHeaderPending is set, which tells
// RunMasterDetailRows that another master may follow.
bool TMyFields::NextDetailRow() {
    if (!fSavRest->ReadNextLine()) {
        FEof = true;
        return true;
    }
    if (fSavRest->CurEgal() != EG_DATAROW) {
        FHeaderPending = true;
        fSavRest->KeepPending();
        return true;
    }
    return EmptyRow();
}

// ---- Filling the statements ----

void TMyFields::SetStatementParams(TKvPgSql &AStatement, const TInfoFields &AFields) {
    // Parameters are matched to fields by name, so one field can feed several parameters and the
    // order of the fields does not matter here.
    TKvPgParams &params = AStatement.Params();
    for (int i = params.Count() - 1; i >= 0; --i) {
        TKvPgParam &p = *params[i];
        const TMyField *f = AFields.GetItems(p.Name());
        if (!f)
            throw MissingParam(p.Name(), AStatement);
        RowsSetParam(p, f->Value(), f->DataType());
    }
}

// Loads a master row into the fields by position, then binds the statement. False means that the
// row holds no usable value and nothing was bound; the caller counts it as ignored.
bool TMyFields::FillParamFields(const TDataRow &ACols) {
    // Lowered first, so that an error raised before the binding is logged without values;
    // otherwise ErrorSql would print the parameters of the row before.
    FParamsFilled = false;
    if (fFields.fMyFields.empty())
        return false;
    // The category field keeps its value: LookupCategorie sets it once for all the rows under a
    // CATEGORIE= line. The other fields are cleared so that a row shorter than the field list
    // leaves NULL, not the value of the row before.
    for (const auto &f : fFields.fMyFields)
        if (f.get() != fFields.FcodecatField)
            f->Clear();
    bool hasValue = false;
    const qsizetype n = qsizetype(fFields.fMyFields.size());
    for (qsizetype i = 0; i < n; ++i) {
        TMyField *f = fFields.fMyFields[size_t(i)].get();
        // A column whose field is computed is read past, not shifted. With fields A, B (computed)
        // and C, the row 1, 2, 3 gives A=1 and C=3, and the 2 is dropped. Fields beyond the last
        // column of the row stay empty.
        if (f == fFields.FcodecatField || f->Affect() || i >= ACols.Count())
            continue;
        ACols.Texte(i, FValueBuffer);
        if (!IsNullField(FValueBuffer)) {
            f->SetValue(FValueBuffer);
            hasValue = true;
        }
    }
    // Only values read from the row count. The category key and the computed fields cannot make a
    // row worth writing on their own.
    if (!hasValue)
        return false;
    // Computed fields run after all the columns are loaded, so that they work on the values of
    // this row, and before the binding, which would otherwise send them empty.
    if (!fFields.fListAffecter.isEmpty())
        for (const auto &f : fFields.fMyFields)
            if (f->Affect())
                f->ExecAffect(0, *this);
    SetStatementParams(*fFields.fibsql, fFields);
    FParamsFilled = true;
    return true;
}

// Loads a detail row for the master whose key is AResultInsert. The first column holds the level
// marker, the second is replaced by that key, and the values proper start at the third. False
// means that there is nothing to write for this row.
bool TMyFields::FillParamFields(const QString &AResultInsert, const TDataRow &ACols, const QString &AMyTable,
                                qint64 ACount) {
    if (ACols.Count() <= 1)
        return false;
    int level = 1;
    // With a single detail table the marker is not looked at and the level is 1. With several, the
    // first character is dropped and the rest must be a number from 1 to fCountDet: with two
    // tables X2 gives 2, while X3 raises an error. Both errors are plain exceptions, so they end
    // the run.
    if (fCountDet > 1) {
        const QString marker = ACols.Texte(0);
        bool ok = false;
        level = marker.mid(1).trimmed().toInt(&ok);
        if (!ok)
            throw Exception(QStringLiteral("Dans \"TableDet=\", la 1ère colonne doit contenir XI ou I, "
                                           "représentant le numéro de \"Tabledet=\"") +
                            RowsCrlf + QStringLiteral("TABLEMAITRE=") + AMyTable +
                            QStringLiteral(" Ligne No") + QString::number(ACount));
        if (level < 1 || level > fCountDet)
            throw Exception(QStringLiteral("La ligne dans la table détail ne peut être identifiée") +
                            RowsCrlf + QStringLiteral("table =") + AMyTable + QStringLiteral("-->") + marker +
                            RowsCrlf + QStringLiteral("Ligne no ") + QString::number(ACount));
    }
    // Set before any value is loaded: executeSqlDet picks its statement by it, and LogRowError
    // uses it to tell a detail error from a master error.
    Icurdetail = level;
    TinfoDetail &det = fFieldsdet[size_t(level - 1)];
    bool hasValue = false;
    const qsizetype n = qsizetype(det.fMyFields.size());
    // The key goes to the field at index 1, so at least two fields are needed. The key does not
    // set hasValue, hence a detail row with nothing but its marker and key is not inserted.
    if (n > 1) {
        det.fMyFields[1]->SetValue(AResultInsert);
        for (qsizetype i = 2; i < n; ++i)
            det.fMyFields[size_t(i)]->Clear();
        for (qsizetype c = 2; c < ACols.Count(); ++c) {
            ACols.Texte(c, FValueBuffer);
            if (c >= n) {
                // Beyond the last field a text gives no field a value, but still counts as one.
                hasValue = hasValue || !IsNullField(FValueBuffer);
                continue;
            }
            TMyField *f = det.fMyFields[size_t(c)].get();
            if (f->Affect())
                continue;
            if (!IsNullField(FValueBuffer)) {
                f->SetValue(FValueBuffer);
                hasValue = true;
            }
        }
    }
    // The binding is skipped for a row without values, and the parameters then still hold the
    // detail row before; the caller must not run the statement when the result is false.
    if (hasValue) {
        if (!det.fListAffecter.isEmpty())
            for (qsizetype i = 2; i < n; ++i)
                if (det.fMyFields[size_t(i)]->Affect())
                    det.fMyFields[size_t(i)]->ExecAffect(level, *this);
        TKvPgParams &params = det.fibsqlDet->Params();
        for (int i = 0; i < params.Count(); ++i) {
            TKvPgParam &p = *params[i];
            const TMyField *f = det.GetItems(p.Name());
            if (!f)
                throw MissingParam(p.Name(), *det.fibsqlDet);
            RowsSetParam(p, f->Value(), f->DataType());
        }
    }
    return hasValue;
}

// ---- Running the statements ----

QString TMyFields::excutesql(const QString &fcode) {
    // A real key means that an existing master is being updated: its old detail rows are deleted
    // at every level before the new ones come in, so they are replaced and not doubled. An empty
    // code, 0 and -1 stand for no master and delete nothing.
    if (!fcode.isNull() && !fcode.isEmpty() && fcode != u"0" && fcode != u"-1")
        for (int level = 1; level <= fCountDet; ++level)
            DelSql(level, fcode);
    TKvPgSql &q = *fFields.fibsql;
    q.Execute();
    // An update gives back an empty string, and the caller then goes on with the key it located.
    // An insert gives the first cell that its statement returns, which becomes the key for the
    // detail rows.
    if (FUpdType != UP_INSERT) {
        q.Close();
        return QString();
    }
    return RowsFirstCell(q);
}

// Runs the statement of the level that the last call of FillParamFields chose. The callback
// receives the parameters after they are bound and before they are sent.
void TMyFields::executeSqlDet() {
    if (Icurdetail == 0)
        return;
    TinfoDetail &det = fFieldsdet[size_t(Icurdetail - 1)];
    if (!det.fibsqlDet || det.fibsqlDet->SQL().Count() == 0)
        return;
    fSavRest->NeedParamSQLTable(det.fTableDet->TableName(), det.fibsqlDet->Params(), true);
    det.fibsqlDet->Execute();
    det.fibsqlDet->Close();
}

// Looks up the key of an existing master from the values of the current row, so FillParamFields
// has to run first. An empty result means that no master matches.
QString TMyFields::locate(TKvPgSql &aibsql) {
    TKvPgParams &params = aibsql.Params();
    for (int i = 0; i < params.Count(); ++i) {
        TKvPgParam &p = *params[i];
        const TMyField *f = fFields.GetItems(p.Name());
        if (!f)
            throw MissingParam(p.Name(), aibsql);
        RowsSetParam(p, f->Value(), f->DataType());
    }
    aibsql.Execute();
    return RowsFirstCell(aibsql);
}

// True means that the row must be passed over. S looks for an existing record with the values just
// loaded; what follows depends on fifRecordExist: replace it, raise an error or ignore the new
// row.
bool TMyFields::CheckUniqueRecord(TKvPgSql &S, TKvPgSql &D) {
    TKvPgParams &params = S.Params();
    for (int i = 0; i < params.Count(); ++i) {
        TKvPgParam &p = *params[i];
        if (const TMyField *f = fFields.GetItems(p.Name()))
            RowsSetParam(p, f->Value(), f->DataType());
    }
    S.Execute();
    // The count is read before Close, and S is closed before D may delete the record on the same
    // connection.
    const bool exists = S.RecordCount() > 0;
    S.Close();
    if (!exists)
        return false;
    switch (fifRecordExist) {
    // The old record is removed and the answer is false, so the caller goes on and inserts the new
    // row in its place. Both steps lie under the row's savepoint: if the insert fails, the deleted
    // record comes back.
    case IFX_DELETE: {
        TKvPgParams &del = D.Params();
        for (int i = 0; i < del.Count(); ++i) {
            TKvPgParam &p = *del[i];
            const TMyField *f = fFields.GetItems(p.Name());
            if (!f)
                throw Exception(QStringLiteral("Paramètre manquant dans CheckUniqueRecord :[") + p.Name() +
                                u']' + RowsCrlf + D.SQL().Text());
            RowsSetParam(p, f->Value(), f->DataType());
        }
        D.Execute();
        D.Close();
        return false;
    }
    // An ExceptionLog is one of the two kinds that Tolerated accepts, so the duplicate is logged
    // and the run goes on, unless FCommitStrict is set.
    case IFX_ERROR:
        throw ExceptionLog(QStringLiteral("L'enregistrement existe déjà (locate) ") + S.SQL().Text());
    case IFX_IGNORE:
        break;
    }
    return true;
}

// Idetail counts from 1, as the levels do. The master key goes into the first parameter only, and
// a level without a delete statement is left alone.
void TMyFields::DelSql(int Idetail, const QString &fcode) {
    TinfoDetail &det = fFieldsdet[size_t(Idetail - 1)];
    if (!det.fibsqlDel || det.fibsqlDel->SQL().Count() == 0)
        return;
    TKvPgParams &params = det.fibsqlDel->Params();
    if (params.Count() > 0)
        params[0]->SetValue(QVariant(fcode));
    det.fibsqlDel->Execute();
    det.fibsqlDel->Close();
}

void TMyFields::DelMaitreOnError(const QString &AKey) {
    const QString table = fMyTable.toLower();
    // The text is rewritten only when it does not hold the table name yet, so that later errors in
    // the same table reuse the statement.
    if (!ibDelMaitreOnError->SQL().Text().contains(table))
        ibDelMaitreOnError->SQL().SetText(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") +
                                          KeyColumn() + QStringLiteral(" = :code"));
    TKvPgParams &params = ibDelMaitreOnError->Params();
    if (params.Count() > 0)
        params[0]->SetValue(QVariant(AKey));
    ibDelMaitreOnError->Execute();
    ibDelMaitreOnError->Close();
}

void TMyFields::NotifyCode(const QString &R) {
    const bool withCodeTable = !fCodeTable_nomtable.isEmpty();
    // Leaves before any query is run when nobody wants the code: no code table is named and no
    // notification callback is set.
    if (!withCodeTable && !fSavRest->HasNotifyproc())
        return;
    QString code = R;
    // The query for the code runs only if the row gave no key of its own, which is the case of an
    // update without detail rows.
    if (code.isEmpty() && fibsqlCodeTable->SQL().Count() > 0) {
        TKvPgSql &q = *fibsqlCodeTable;
        TKvPgParams &params = q.Params();
        for (int i = 0; i < params.Count(); ++i) {
            TKvPgParam &p = *params[i];
            const TMyField *f =
                withCodeTable ? Items(fCodeTable_nomtable, p.Name()) : fFields.GetItems(p.Name());
            if (!f)
                throw Exception(QStringLiteral("Paramètre manquant CODETABLE=") + fCodeTable_nomtable +
                                QStringLiteral(" Param: ") + p.Name() + QStringLiteral(" dans:") + RowsCrlf +
                                q.SQL().Text());
            RowsSetParam(p, f->Value(), f->DataType());
        }
        q.Execute();
        code = RowsFirstCell(q);
    }
    if (code.isEmpty())
        return;
    if (withCodeTable) {
        if (!fListCodesTransf)
            fListCodesTransf = std::make_unique<QStringList>();
        // The set answers whether a code is already known, while the list keeps the order in which
        // the codes first appeared. Three rows giving 7, 9, 7 leave the list 7, 9.
        if (!FCodesSeen.contains(code)) {
            FCodesSeen.insert(code);
            fListCodesTransf->append(code);
        }
        return;
    }
    fSavRest->NotifyRowCode(code);
}

// Adds one name=value line per parameter, for the master when Idet is 0 and for that detail level
// otherwise, then an empty line that ends the entry in the log. It reads what was bound, so it is
// called only when FParamsFilled is set.
void TMyFields::ErrorSql(QStringList &ferr, int Idet, const QString &scat) {
    TKvPgSql *q = Idet == 0 ? fFields.fibsql.get() : fFieldsdet[size_t(Idet - 1)].fibsqlDet.get();
    if (!scat.isEmpty())
        ferr.append(QStringLiteral("CATEGORIE=") + scat);
    if (q) {
        TKvPgParams &params = q->Params();
        for (int i = 0; i < params.Count(); ++i) {
            TKvPgParam &p = *params[i];
            QString text;
            if (p.IsNull()) {
                text = QStringLiteral("NULL");
            } else if (p.Format() == 0) {
                text = QString::fromUtf8(p.Buffer()); // the text as it was sent
            } else {
                try {
                    text = p.AsString();
                } catch (const Exception &) {
                    text = QStringLiteral("?"); // a value with no text form is shown as such
                }
            }
            ferr.append(p.Name() + u'=' + text);
        }
    }
    ferr.append(QString());
}

// ---- The run ----

void TMyFields::LookupCategorie() {
    // Turns the pending category text into its key, once per CATEGORIE= line. Clearing
    // CategorieEgal marks it as done, so three rows under one category cost one query, and
    // FLastCategorie keeps the text for the error log.
    TKvPgSql &q = *ibsqlCat;
    q.Params().FindParam(QStringLiteral("CAT"))->SetValue(QVariant(CategorieEgal));
    q.Execute();
    if (q.RecordCount() > 0) {
        const QString key = q.AsString(0, 0);
        q.Close();
        fFields.FcodecatField->SetValue(key);
        FLastCategorie = CategorieEgal;
        CategorieEgal.clear();
        return;
    }
    q.Close();
    // The code stays pending: every row under it is rejected and logged, none takes the key of
    // the category before.
    throw ExceptionLog(QStringLiteral("Catégorie introuvable -> CATEGORIE=") + CategorieEgal +
                       QStringLiteral(" dans ") + TableCat + QStringLiteral(" Inexistante") + RowsCrlf +
                       QStringLiteral(" No Ligne:") + QString::number(fSavRest->InpCompteur()));
}

// Decides whether an error costs one row or the whole run. Only database errors and ExceptionLog
// are passed over, and under FCommitStrict not even those; the rest leaves the loop and makes
// ExecuteRestore roll back.
bool TMyFields::Tolerated(const Exception &E) const {
    if (FCommitStrict)
        return false;
    return dynamic_cast<const EKvPostgreSQLError *>(&E) || dynamic_cast<const ExceptionLog *>(&E);
}

void TMyFields::LogRowError(const Exception &E) {
    TKvPgDataBase &db = *Database();
    // PostgreSQL refuses further commands in a transaction after an error until it is rolled back
    // to a savepoint, so this comes before the delete below. The rollback leaves the savepoint
    // defined, hence the release that follows.
    db.RollBackToSavePoint(RowSavePoint);
    db.ReleaseSavePoint(RowSavePoint);
    QStringList *errs = fSavRest->ErrorScript();
    QStringList local;
    // Without an error list the lines go into a local one that is dropped, so the code below need
    // not test for null each time.
    QStringList &err = errs ? *errs : local;
    const QString line = QString::number(fSavRest->InpCompteur());
    if (Icurdetail >= 1) {
        err.append(QStringLiteral("TABLEDET=") + Table(Icurdetail) + QStringLiteral(" Ligne :") + line +
                   RowsCrlf + E.Message());
        if (FParamsFilled)
            ErrorSql(err, Icurdetail, QString());
        else
            err.append(QString());
        // The savepoint took the master back already; the delete finds nothing left of it.
        if (!FMasterKey.isEmpty())
            DelMaitreOnError(FMasterKey);
        return;
    }
    err.append(QStringLiteral("TABLE=") + fMyTable + QStringLiteral(" Ligne :") + line + RowsCrlf +
               E.Message());
    if (fFields.fibsql)
        err.append(fFields.fibsql->SQL().Strings());
    if (FParamsFilled)
        ErrorSql(err, 0, FLastCategorie);
    else
        err.append(QString());
}

void TMyFields::RowStatistics(bool AForce) {
    if (AForce || FNbWritten % 50 == 0 || FNbIgnored % 100 == 0)
        fSavRest->Statistiques(fMyTable, FNbWritten, FNbIgnored, quint32(FStart.elapsed()));
}

// True means that the file is at its end, false that a header line is waiting to be dispatched.
// The statements are prepared here and not earlier because the header lines that shape them come
// before the first data row.
bool TMyFields::RestoreRows() {
    FEof = false;
    FHeaderPending = false;
    if (fCountDet == 0) {
        PrepareMasterStatement();
        RunMasterRows();
    } else {
        ExecuteSQlString.clear();
        PrepareMasterStatement();
        PrepareDetailStatements();
        RunMasterDetailRows();
    }
    return FEof;
}

// The first data row is already current when this starts, since ExecuteRestore read it to get
// here. The loop therefore works on the current row first and calls NextDataRow at its end.
void TMyFields::RunMasterRows() {
    FNbWritten = FNbIgnored = 0;
    FStart.start();
    auto S = TKvPgSql::CreateRead(Database(), QString());
    auto D = TKvPgSql::CreateWrite(Database(), QString());
    fSavRest->Statistiques(fMyTable, 0, 0, 0);
    if (!Iscategorie) {
        CodeCat.clear();
        Categorie.clear();
    }
    TUniqueTest unique = TUniqueTest::None;
    // The search for an existing record applies to inserts only, and not when a statement of its
    // own was given in ExecuteSQlString.
    if (FUpdType == UP_INSERT && ExecuteSQlString.isEmpty()) {
        unique = PrepareUniqueTest(*S, *D);
        if (unique == TUniqueTest::Failed)
            throw Exception(QStringLiteral("Erreur interne flgErr"));
    }
    TKvPgDataBase &db = *Database();
    try {
        for (;;) {
            if (fSavRest->StopRequested())
                break;
            // Both are reset before the row starts, so that LogRowError does not take an early
            // failure, such as an unknown category, for a detail error or print stale values.
            Icurdetail = 0;
            FParamsFilled = false;
            db.SavePoint(RowSavePoint);
            try {
                if (!CategorieEgal.isEmpty() && fFields.FcodecatField)
                    LookupCategorie();
                const TDataRow &cols = fSavRest->Cols();
                // The row is loaded first because CheckUniqueRecord binds its queries from the
                // fields. The order also spares the check for a row without values.
                if (!FillParamFields(cols) || (unique == TUniqueTest::Ready && CheckUniqueRecord(*S, *D))) {
                    ++FNbIgnored;
                } else {
                    fSavRest->NeedParamSQLTable(fMyTable, fFields.fibsql->Params(), false);
                    NotifyCode(excutesql(QString()));
                    ++FNbWritten;
                }
                db.ReleaseSavePoint(RowSavePoint);
            } catch (const Exception &e) {
                if (!Tolerated(e))
                    throw;
                LogRowError(e);
            }
            RowStatistics(false);
            if (fSavRest->StopRequested() || NextDataRow())
                break;
        }
        // A stop becomes an exception so that ExecuteRestore rolls back the transaction; the rows
        // written before the stop are not kept.
        if (fSavRest->StopRequested())
            throw Exception(QStringLiteral("Processus interrompu par l'utilisateur"));
    } catch (...) {
        RowStatistics(true);
        fSavRest->PauseStatistiques();
        throw;
    }
    RowStatistics(true);
    fSavRest->PauseStatistiques();
}

// Handles one master and its detail rows per pass, all under one savepoint: an error in a detail
// row takes back the master and the details already written, never a part of them.
void TMyFields::RunMasterDetailRows() {
    FMasterKey.clear();
    FNbWritten = FNbIgnored = 0;
    FStart.start();
    auto S = TKvPgSql::CreateRead(Database(), QString());
    auto D = TKvPgSql::CreateWrite(Database(), QString());
    fSavRest->Statistiques(fMyTable, 0, 0, 0);
    TUniqueTest unique = TUniqueTest::None;
    // S has two uses. For an update it finds the key of the master through ClauseWhere; for an
    // insert PrepareUniqueTest makes it the search for an existing record.
    if (FUpdType != UP_INSERT) {
        S->SQL().SetText(QStringLiteral("SELECT id FROM ") + fMyTable.toLower() + u' ' + ClauseWhere);
        S->Prepare();
    } else {
        unique = PrepareUniqueTest(*S, *D);
        if (unique == TUniqueTest::Failed)
            throw Exception(QStringLiteral("Erreur interne flgErr"));
    }
    TKvPgDataBase &db = *Database();
    try {
        for (;;) {
            Icurdetail = 0;
            FParamsFilled = false;
            FMasterKey.clear();
            if (fSavRest->StopRequested())
                break;
            bool detailsRead = false;
            db.SavePoint(RowSavePoint);
            try {
                if (!CategorieEgal.isEmpty() && fFields.FcodecatField)
                    LookupCategorie();
                const bool hasValue = FillParamFields(fSavRest->Cols());
                const QString code = FUpdType == UP_UPDATE && hasValue ? locate(*S) : QString();
                // A master that an update does not find is passed over with its detail rows,
                // which would belong to no master.
                if (code == u"0" || (FUpdType == UP_UPDATE && code.isEmpty()) || !hasValue ||
                    (unique == TUniqueTest::Ready && CheckUniqueRecord(*S, *D))) {
                    // The detail rows of a master that is passed over still have to be read, or
                    // the first of them would be taken for the next master.
                    while (!NextDetailRow()) {
                    }
                    // Tells the handler below that the group has been read to its end. Skipping
                    // once more would swallow the next master and its details.
                    detailsRead = true;
                    ++FNbIgnored;
                } else {
                    fSavRest->NeedParamSQLTable(fMyTable, fFields.fibsql->Params(), false);
                    // For an update this also deletes the old detail rows. It must come before the
                    // loop below, which writes the new ones under FMasterKey.
                    FMasterKey = excutesql(code);
                    // An update returns no key: its detail rows belong to the master it located.
                    if (FMasterKey.isEmpty() && FUpdType == UP_UPDATE)
                        FMasterKey = code;
                    NotifyCode(FMasterKey);
                    while (!NextDetailRow()) {
                        if (FillParamFields(FMasterKey, fSavRest->Cols(), fMyTable, fSavRest->InpCompteur()))
                            executeSqlDet();
                    }
                    detailsRead = true;
                    ++FNbWritten;
                }
                db.ReleaseSavePoint(RowSavePoint);
            } catch (const Exception &e) {
                if (!Tolerated(e))
                    throw;
                LogRowError(e);
                // The master's other detail rows go with it.
                if (!detailsRead)
                    while (!NextDetailRow()) {
                    }
            }
            RowStatistics(false);
            // NextDataRow is tried last: after FEof there is nothing to read, and after
            // FHeaderPending it would read past the header line that was kept for ExecuteRestore.
            if (fSavRest->StopRequested() || FEof || FHeaderPending || NextDataRow())
                break;
        }
        if (fSavRest->StopRequested())
            throw Exception(QStringLiteral("Processus interrompu par l'utilisateur"));
    } catch (...) {
        RowStatistics(true);
        fSavRest->PauseStatistiques();
        throw;
    }
    RowStatistics(true);
    fSavRest->PauseStatistiques();
}
