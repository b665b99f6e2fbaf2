/*
 * Builds the SQL text of a family of stored models and runs it to load, save and delete a model,
 * its parameters and its content. ConstruireSqlFamille fills a record of statements; a family
 * returns its own through Sql(), and the methods here bind values to it by name, so they work only
 * in a class that overrides Sql(). An empty Id marks an item with no row yet: content can be
 * stored only after SaveDataItemToDataBase has given it one. Methods that change the file name or
 * the stored content finish by recomputing the file and content state.
 */
#include "reports/DataScript.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "platform/Exception.h"
#include "reports/TypesParam.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QSaveFile>

namespace {

// Spliced into the INSERT texts as an expression, not bound as a value: the server evaluates it
// for each row, and the fallback keeps NULL out of the column when the function returns none.
const char *const UtilisateurNouveau =
    "COALESCE(public.get_current_user_id(), '00000000-0000-0000-0000-000000000000'::uuid)";
const char *const NoeudNouveau = "COALESCE(public.get_current_noeud(), '001')";

// Gives the transactions a reference to work on: with no dossier open the caller gets a readable
// error here instead of a null pointer.
TKvPgDataBase &BaseDossierScript() {
    TKvPgDataBase *db = GetFactDatabase();
    if (!db)
        throw Exception(QStringLiteral("Aucun dossier n'est ouvert."));
    return *db;
}

std::unique_ptr<TKvPgSql> LectureScript(const QString &ASql) {
    return TKvPgSql::CreateRead(ASql, true);
}
std::unique_ptr<TKvPgSql> EcritureScript(const QString &ASql) {
    return TKvPgSql::CreateWrite(ASql, true);
}

} // namespace

TDataScriptSql ConstruireSqlFamille(const TDataScriptFamille &AFam, const QString &AColonnes,
                                    const QString &AInsertColonnes, const QString &AInsertValeurs,
                                    const QString &ASetColonnes, bool AModele,
                                    const QString &AExclureHistorique) {
    const QString t = QString::fromLatin1(AFam.Table);
    const QString a = QString::fromLatin1(AFam.Alias);
    const QString tp = QString::fromLatin1(AFam.TableParams);
    const QString own = QString::fromLatin1(AFam.Proprio);
    // The size and date of the content are computed by the server, so listing models does not
    // transfer their contents. A NULL content counts as 0 bytes. LoadinfoItem reads both columns
    // by these aliases.
    const QString calcul = QStringLiteral("COALESCE(octet_length(%1.CONTENU), 0)::int8 AS TAILLECONTENU, "
                                          "EXTRACT(EPOCH FROM %1.BLOBDATE)::float8 AS BLOBEPOCH")
                               .arg(a);
    // A family without a model column still selects a NULL under the same name, so that
    // LoadinfoItem can read codemodel_id whatever the family.
    const QString modele =
        AModele ? QStringLiteral("%1.codemodel_id").arg(a) : QStringLiteral("NULL::uuid AS codemodel_id");
    // The comma travels with the optional columns: "A, B" becomes ", A, B" and an empty list adds
    // nothing, so the SELECT stays valid in both cases. The insert and update lists below do the
    // same.
    const QString propres = AColonnes.isEmpty() ? QString() : QStringLiteral(", ") + AColonnes;
    TDataScriptSql s;
    // An item is hidden only by a rights row with attrib = 0 for a group of the current user; an
    // item with no rights row is listed. The values are replaced in a single arg call, so a
    // percent sign inside a family's columns is not taken for a placeholder.
    s.Items = QStringLiteral("SELECT %1.id, %1.CLE, %1.TITRE, %1.FICHIER, %2%3, %4 FROM %5 %1 "
                             "WHERE %1.codeclass_id = :class AND NOT EXISTS (SELECT 1 FROM %6 d "
                             "JOIN UTILISATEURS u ON u.usergroup_id = d.usergroup_id "
                             "WHERE u.id = public.get_current_user_id() "
                             "AND d.codecat_id = %1.id AND d.attrib = 0) ORDER BY %1.TITRE")
                  .arg(a, modele, propres, calcul, t, QString::fromLatin1(AFam.TableDroits));
    // Looked up by id alone, so the class and, through the join, the application come back with
    // the row; CreateFromId needs both. The rights filter of Items is not applied here.
    s.Item =
        QStringLiteral("SELECT %1.id, %1.codeclass_id, c.codeapp_id, %1.CLE, %1.TITRE, %1.FICHIER, %2%3, %4 "
                       "FROM %5 %1 JOIN CATCLASSE c ON c.id = %1.codeclass_id WHERE %1.id = :id")
            .arg(a, modele, propres, calcul, t);
    // The id settles the order of parameters created at the same instant, so that two loads list
    // them alike.
    s.Params = QStringLiteral(
                   "SELECT id, PARAM, TYPEX, TITRE, VALEUR FROM %1 WHERE %2 = :id ORDER BY DATECREATION, id")
                   .arg(tp, own);
    s.HistoriqueParams =
        QStringLiteral(
            "SELECT DISTINCT ON (upper(PARAM)) upper(PARAM) AS PARAM, TYPEX, TITRE, VALEUR FROM %1 ")
            .arg(tp) +
        (AExclureHistorique.isEmpty()
             ? QString()
             : QStringLiteral("WHERE upper(PARAM) <> '%1' ").arg(AExclureHistorique)) +
        QStringLiteral("ORDER BY upper(PARAM), DATEMODIF DESC");
    // DISTINCT ON, in the statement just above, keeps the first row of each name, and the
    // descending date makes that the last one modified: "Debut" changed on Monday and "DEBUT" on
    // Tuesday give one line, Tuesday's. Its ORDER BY must begin with the same upper(PARAM) or the
    // server refuses it. The excluded name is compared with upper-cased names, so it has to be
    // given in upper case.
    s.Titres = QStringLiteral("SELECT DISTINCT TITRE FROM %1 ORDER BY TITRE").arg(t);
    // The class numbers its keys from the digits of its own keys; a key that another class of the
    // family already holds is passed over, since a key names one model of the family.
    s.NumCle =
        QStringLiteral(
            "SELECT coalesce(k.CLE, fn_format_code(d.fmt, d.n::int, '', CURRENT_TIMESTAMP)) AS CLE "
            "FROM CATCLASSE c "
            "CROSS JOIN LATERAL (SELECT COALESCE(NULLIF(TRIM(c.FMTCLE), ''), '%1') AS fmt, "
            "COALESCE((SELECT MAX(NULLIF(regexp_replace(%2.CLE, '\\D', '', 'g'), '')::int8) "
            "FROM %3 %2 WHERE %2.codeclass_id = c.id), 0) + 1 AS n) d "
            "LEFT JOIN LATERAL (SELECT l.CLE FROM (SELECT i, fn_format_code(d.fmt, (d.n + i)::int, '', "
            "CURRENT_TIMESTAMP) AS CLE FROM generate_series(0, 999) i) l "
            "WHERE NOT EXISTS (SELECT 1 FROM %3 x WHERE x.CLE = l.CLE) ORDER BY l.i LIMIT 1) k ON true "
            "WHERE c.id = :class")
            .arg(QString::fromLatin1(AFam.FmtDefaut), a, t);
    // IS DISTINCT FROM leaves out the item's own row and still finds other holders when the bound
    // id is NULL, where <> would match nothing.
    s.CleExiste = QStringLiteral("SELECT 1 FROM %1 WHERE CLE = :cle AND id IS DISTINCT FROM :id").arg(t);
    // The optional columns and their values are two separate lists matched by position: the model
    // comes first in both, then the family's own, which must be passed in the same order.
    const QString colModele = AModele ? QStringLiteral(", codemodel_id") : QString();
    const QString valModele = AModele ? QStringLiteral(", :model") : QString();
    const QString setModele = AModele ? QStringLiteral(", codemodel_id = :model") : QString();
    const QString insCols = AInsertColonnes.isEmpty() ? QString() : QStringLiteral(", ") + AInsertColonnes;
    const QString insVals = AInsertValeurs.isEmpty() ? QString() : QStringLiteral(", ") + AInsertValeurs;
    const QString sets = ASetColonnes.isEmpty() ? QString() : QStringLiteral(", ") + ASetColonnes;
    // RETURNING id hands the new key back to SaveDataItemToDataBase, which needs it to write the
    // parameters.
    s.Insert = QStringLiteral("INSERT INTO %1 (iduser_id, NOEUD, codeclass_id%2%3, TITRE, FICHIER, CLE) "
                              "VALUES (%4, %5, :class%6%7, :titre, :fichier, :cle) RETURNING id")
                   .arg(t, colModele, insCols, QString::fromLatin1(UtilisateurNouveau),
                        QString::fromLatin1(NoeudNouveau), valModele, insVals);
    // The user and node recorded at insertion are left alone. Apart from :id, it takes the same
    // named values as Insert, provided the family's own columns use the same names in both, so one
    // piece of code can bind either.
    s.Update = QStringLiteral("UPDATE %1 SET codeclass_id = :class%2%3, TITRE = :titre, FICHIER = :fichier, "
                              "CLE = :cle, DATEMODIF = CURRENT_TIMESTAMP WHERE id = :id")
                   .arg(t, setModele, sets);
    s.Delete = QStringLiteral("DELETE FROM %1 WHERE id = :id").arg(t);
    s.DeleteParams = QStringLiteral("DELETE FROM %1 WHERE %2 = :id").arg(tp, own);
    s.InsertParam =
        QStringLiteral("INSERT INTO %1 (iduser_id, NOEUD, %2, PARAM, TYPEX, TITRE, VALEUR) "
                       "VALUES (%3, %4, :id, :param, :typex, :titre, :valeur)")
            .arg(tp, own, QString::fromLatin1(UtilisateurNouveau), QString::fromLatin1(NoeudNouveau));
    // Text content crosses the connection as UTF-8 bytes, so the same methods read and write both
    // kinds of family. The server raises an error when bytes stored in a text family are not valid
    // UTF-8.
    if (AFam.Texte) {
        s.SelectContenu = QStringLiteral("SELECT convert_to(CONTENU, 'UTF8') FROM %1 WHERE id = :id").arg(t);
        s.UpdateContenu = QStringLiteral("UPDATE %1 SET CONTENU = convert_from(:contenu::bytea, 'UTF8'), "
                                         "FICHIER = :fichier, BLOBDATE = to_timestamp(:blobepoch::float8), "
                                         "DATEMODIF = CURRENT_TIMESTAMP WHERE id = :id")
                              .arg(t);
    } else {
        s.SelectContenu = QStringLiteral("SELECT CONTENU FROM %1 WHERE id = :id").arg(t);
        s.UpdateContenu = QStringLiteral("UPDATE %1 SET CONTENU = :contenu, FICHIER = :fichier, "
                                         "BLOBDATE = to_timestamp(:blobepoch::float8), "
                                         "DATEMODIF = CURRENT_TIMESTAMP WHERE id = :id")
                              .arg(t);
    }
    // Every family stores the values entered, whatever the kind of its content.
    s.UpdateParamValeur = QStringLiteral("UPDATE %1 SET VALEUR = :valeur, DATEMODIF = CURRENT_TIMESTAMP "
                                         "WHERE %2 = :id AND upper(PARAM) = upper(:param)")
                              .arg(tp, own);
    // FICHIER is kept: the model loses its stored copy but remains linked to its file on disk.
    s.DeleteContenu =
        QStringLiteral(
            "UPDATE %1 SET CONTENU = NULL, BLOBDATE = NULL, DATEMODIF = CURRENT_TIMESTAMP WHERE id = :id")
            .arg(t);
    return s;
}

TDataScript::TDataScript() {
    // Within a constructor this call reaches only the base version, even for a derived object. The
    // Create... methods therefore call Create again, and the family's override runs then.
    Create();
}

TDataScript::~TDataScript() = default;

// Returns the object to a blank item, whatever it held, so one instance can be filled several
// times. A new field must be reset here and copied in Assign.
void TDataScript::Create() {
    Niveau = DSN_ITEM;
    IdAppli = TGUID();
    IdClass = TGUID();
    Id = TGUID();
    Cle.clear();
    Titre.clear();
    Fichier.clear();
    FmtCle.clear();
    Description.clear();
    CodeModel = TGUID();
    CodeExistanceFichier = FSC_ALLNOT;
    FileDate = 0;
    BlobDate = 0;
    FileSize = 0;
    BlobSize = 0;
    flgModifie = false;
    Enabled = true;
    FAutoCle = false;
    Param.clear();
}

// Reads the current row of a query that the caller has executed and goes on advancing. Id stays
// empty: an application is identified by IdAppli, a class by IdClass.
void TDataScript::CreateApplication(TKvPgSql &ASql) {
    Create();
    Niveau = DSN_APPLICATION;
    IdAppli = ASql.AsUuid(QStringLiteral("id"));
    Titre = ASql.AsString(QStringLiteral("CATEGORIE"));
}

void TDataScript::CreateClasse(TKvPgSql &ASql, const TGUID &AIdAppli) {
    Create();
    Niveau = DSN_CLASSE;
    IdAppli = AIdAppli;
    IdClass = ASql.AsUuid(QStringLiteral("id"));
    Titre = ASql.AsString(QStringLiteral("CATEGORIE"));
    FmtCle = ASql.AsString(QStringLiteral("FMTCLE"));
}

// Create clears the identifiers, so they are set after it. Parameters are not read here;
// LoadParamFromDataBase must be called when they are wanted.
void TDataScript::CreateItem(TKvPgSql &ASql, const TGUID &AIdAppli, const TGUID &AIdClass) {
    Create();
    IdAppli = AIdAppli;
    IdClass = AIdClass;
    LoadinfoItem(ASql);
}

// No key is computed yet: FAutoCle leaves that to the save, so an item that is abandoned uses up
// no number.
void TDataScript::CreateNouveau(const TGUID &AIdAppli, const TGUID &AIdClass) {
    Create();
    IdAppli = AIdAppli;
    IdClass = AIdClass;
    FAutoCle = true;
    flgModifie = true;
    CodeExistanceFichier = FSC_ALLNOT;
}

void TDataScript::CreateFromId(const TGUID &AId) {
    Create();
    auto q = LectureScript(Sql().Item);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
    q->Execute();
    // Tested before any column is read, since the item may have been deleted after the caller got
    // its id.
    if (q->Eof())
        throw Exception(QStringLiteral("Le modèle demandé n'existe plus (%1).").arg(GetTitleClass()));
    IdAppli = q->AsUuid(QStringLiteral("codeapp_id"));
    IdClass = q->AsUuid(QStringLiteral("codeclass_id"));
    LoadinfoItem(*q);
    LoadParamFromDataBase();
}

// Called for both the insert and the update. A family whose statements have no :model, or have
// columns of their own, must override it so that the bound names match its SQL.
void TDataScript::SetItemParams(TKvPgSql &ASql) {
    ASql.ParamByName(QStringLiteral("model"))->SetAsGuid(CodeModel);
}

// Hook for rows that depend on the item. It runs inside the save's transaction, once Id is known
// and the parameters are written; an exception thrown from it undoes the whole save.
void TDataScript::SaveItemChildren() {}

// Id is copied too, so the copy stands for the same row: saving it updates the original item. To
// make a separate item, the caller must empty Id.
void TDataScript::Assign(const TDataScript &ASource) {
    Niveau = ASource.Niveau;
    IdAppli = ASource.IdAppli;
    IdClass = ASource.IdClass;
    Id = ASource.Id;
    Cle = ASource.Cle;
    Titre = ASource.Titre;
    Fichier = ASource.Fichier;
    FmtCle = ASource.FmtCle;
    Description = ASource.Description;
    CodeModel = ASource.CodeModel;
    CodeExistanceFichier = ASource.CodeExistanceFichier;
    FileDate = ASource.FileDate;
    BlobDate = ASource.BlobDate;
    FileSize = ASource.FileSize;
    BlobSize = ASource.BlobSize;
    flgModifie = ASource.flgModifie;
    Enabled = ASource.Enabled;
    FAutoCle = ASource.FAutoCle;
    Param = ASource.Param;
}

// Empty statements: the base class can hold data but cannot query until a family supplies its
// record.
TDataScriptSql TDataScript::Sql() const {
    return TDataScriptSql();
}

QString TDataScript::GetTitleClass() const {
    return QStringLiteral("Fichiers");
}

QString TDataScript::GetFiltreFichier() const {
    return QStringLiteral("Tous les fichiers (*.*)|*.*");
}

void TDataScript::LoadinfoItem(TKvPgSql &ASql) {
    Niveau = DSN_ITEM;
    Id = ASql.AsUuid(QStringLiteral("id"));
    Cle = ASql.AsString(QStringLiteral("CLE"));
    Titre = ASql.AsString(QStringLiteral("TITRE"));
    Fichier = ASql.AsString(QStringLiteral("FICHIER"));
    CodeModel =
        ASql.AsIsNull(QStringLiteral("codemodel_id")) ? TGUID() : ASql.AsUuid(QStringLiteral("codemodel_id"));
    BlobSize = ASql.AsInt64(QStringLiteral("TAILLECONTENU"));
    // Without content the date is 0, even if the row still has one, so that a leftover date is
    // never compared with the file's.
    if (BlobSize < 1 || ASql.AsIsNull(QStringLiteral("BLOBEPOCH")))
        BlobDate = 0;
    else
        BlobDate = EpochToDateTimeLocal(ASql.AsFloat64(QStringLiteral("BLOBEPOCH")));
    // Comes last because it compares the file name, content size and content date read above.
    ActualiserEtatFichier();
}

void TDataScript::LoadParamFromDataBase() {
    // Cleared before the test on Id, so a new item ends with an empty list instead of the
    // parameters of an earlier load.
    Param.clear();
    if (Id.IsEmpty())
        return;
    auto q = LectureScript(Sql().Params);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(Id);
    q->Execute();
    for (; !q->Eof(); q->Next()) {
        TDataParamRap p;
        p.IdParam = q->AsUuid(QStringLiteral("id"));
        p.TypeParam = q->AsInt32(QStringLiteral("TYPEX"));
        p.Param = q->AsString(QStringLiteral("PARAM"));
        p.Titre = q->AsString(QStringLiteral("TITRE"));
        p.Valeur = q->AsString(QStringLiteral("VALEUR"));
        Param.push_back(p);
    }
}

void TDataScript::SaveDataItemToDataBase() {
    if (!EstItem())
        return;
    // With FAutoCle set, the key is computed afresh at each attempt and replaces whatever Cle
    // holds, so a retry after a failed save does not insist on a number taken meanwhile.
    if (FAutoCle || Cle.isEmpty())
        Cle = GetLastNumCle();
    const TDataScriptSql sql = Sql();
    // Remembered now because Id is filled in before the transaction ends; testing Id again in the
    // handler would take a fresh insert for an update.
    const bool nouveau = Id.IsEmpty();
    TKvPgTransaction tr(BaseDossierScript());
    try {
        auto q = EcritureScript(nouveau ? sql.Insert : sql.Update);
        // Only Update has an :id parameter; Insert receives its id from the server.
        if (!nouveau)
            q->ParamByName(QStringLiteral("id"))->SetAsGuid(Id);
        q->ParamByName(QStringLiteral("class"))->SetAsGuid(IdClass);
        SetItemParams(*q);
        q->ParamByName(QStringLiteral("titre"))->SetAsString(Titre);
        q->ParamByName(QStringLiteral("fichier"))->SetAsString(Fichier);
        q->ParamByName(QStringLiteral("cle"))->SetAsString(Cle);
        q->Execute();
        if (nouveau)
            Id = q->AsUuid(QStringLiteral("id"));
        // The parameters are rewritten as a whole: deleting all rows and inserting the list covers
        // additions, changes and removals without comparing them. Each save thus creates new rows,
        // and IdParam plays no part in it.
        auto del = EcritureScript(sql.DeleteParams);
        del->ParamByName(QStringLiteral("id"))->SetAsGuid(Id);
        del->Execute();
        // One statement serves for the whole list, so every value is bound again on each turn.
        auto ins = EcritureScript(sql.InsertParam);
        for (const TDataParamRap &p : Param) {
            ins->ParamByName(QStringLiteral("id"))->SetAsGuid(Id);
            ins->ParamByName(QStringLiteral("param"))->SetAsString(p.Param);
            ins->ParamByName(QStringLiteral("typex"))->SetAsInteger(p.TypeParam);
            ins->ParamByName(QStringLiteral("titre"))->SetAsString(p.Titre);
            ins->ParamByName(QStringLiteral("valeur"))->SetAsString(p.Valeur);
            ins->Execute();
        }
        SaveItemChildren();
        tr.Commit();
    } catch (...) {
        // The row read back from a rolled-back insert does not exist: the item stays new, so that
        // the next save inserts it again.
        if (nouveau)
            Id = TGUID();
        throw;
    }
    // Lowered only after the commit: a failed save leaves the item marked as modified and its
    // automatic key still to be computed.
    FAutoCle = false;
    flgModifie = false;
}

void TDataScript::DeleteDataItemFromSql() {
    if (Id.IsEmpty())
        return;
    const TDataScriptSql sql = Sql();
    TKvPgTransaction tr(BaseDossierScript());
    // Parameters go first, while the item they belong to still exists. Both deletions share one
    // transaction, so a failure of the second brings the parameters back. The object in memory is
    // not changed.
    for (const QString &texte : {sql.DeleteParams, sql.Delete}) {
        auto q = EcritureScript(texte);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(Id);
        q->Execute();
    }
    tr.Commit();
}

void TDataScript::DeleteContenu() {
    if (Id.IsEmpty())
        return;
    auto q = EcritureScript(Sql().DeleteContenu);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(Id);
    q->Execute();
    // The members follow only once the statement has succeeded; if it throws, they still describe
    // the content that remains stored.
    BlobSize = 0;
    BlobDate = 0;
    ActualiserEtatFichier();
}

void TDataScript::SaveFileStreamToBlob(QIODevice &AStream, const QString &AFileName, TDateTime ADateFichier) {
    if (Id.IsEmpty())
        throw Exception(QStringLiteral("Le modèle doit être enregistré avant d'y copier un contenu."));
    // A caller that does not know the date passes 0, and the content is then dated at the time of
    // the call.
    if (ADateFichier <= 0)
        ADateFichier = DateTime::Now();
    // The caller may have just written the stream or read part of it; without the rewind only the
    // rest would be stored.
    AStream.seek(0);
    const QByteArray octets = AStream.readAll();
    auto q = EcritureScript(Sql().UpdateContenu);
    q->ParamByName(QStringLiteral("contenu"))->SetAsBytes(octets);
    q->ParamByName(QStringLiteral("fichier"))->SetAsString(AFileName);
    // Converted from local time to seconds since the epoch, the reverse of what LoadinfoItem does,
    // so that the date read back can be compared with the file's.
    q->ParamByName(QStringLiteral("blobepoch"))->SetAsDouble(DateTimeLocalToEpoch(ADateFichier));
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(Id);
    q->Execute();
    Fichier = AFileName;
    BlobSize = octets.size();
    BlobDate = ADateFichier;
    ActualiserEtatFichier();
}

void TDataScript::SaveBlobToFileName(const QString &AFileName, bool AEffacerContenu) {
    // Decided from the size in memory, without a query: with no stored content, the file on disk
    // is not touched.
    if (BlobSize == 0)
        return;
    QBuffer contenu;
    contenu.open(QIODevice::ReadWrite);
    // Read in full before the disk is touched, so a failed query creates neither folder nor file.
    ChargerContenu(contenu);
    const QFileInfo fi(AFileName);
    if (!QDir().mkpath(fi.absolutePath()))
        throw Exception(QStringLiteral("Impossible de créer le dossier %1.").arg(fi.absolutePath()));
    // Whole or not at all: a failed write leaves the earlier file and the model as they were.
    QSaveFile f(AFileName);
    // The order of the tests matters: commit, which puts the new file in place of the old, is
    // reached only when every byte was accepted. A short write counts as a failure.
    if (!f.open(QIODevice::WriteOnly) || f.write(contenu.data()) != contenu.data().size() || !f.commit())
        throw Exception(
            QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(AFileName, f.errorString()));
    if (BlobDate > 0) {
        // Once the bytes are on disk, so that closing does not stamp the file again.
        QFile date(AFileName);
        // A date that cannot be set raises nothing: the file is complete, and only the comparison
        // of its date with the content's is affected.
        if (date.open(QIODevice::ReadWrite))
            date.setFileTime(DateTime::ToQDateTime(BlobDate), QFileDevice::FileModificationTime);
    }
    // Only the object learns the new path here. flgModifie tells that the row still has the old
    // one until the item is saved.
    Fichier = AFileName;
    flgModifie = true;
    // The stored content is erased only now that the file is safely written; DeleteContenu
    // refreshes the state itself.
    if (AEffacerContenu)
        DeleteContenu();
    else
        ActualiserEtatFichier();
}

// The base knows no file format, so it finds no parameters; a family whose files declare some
// overrides this.
void TDataScript::RetreiveParamDataFromFile(const QString &, bool) {}

// Case is ignored, as in the SQL that compares upper(PARAM). The first match wins, and -1 means
// none.
int TDataScript::FindParam(const QString &AName) const {
    for (size_t i = 0; i < Param.size(); ++i) {
        if (Param[i].Param.compare(AName, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// To be called after any change to Fichier, BlobSize or BlobDate, since the state is stored and
// not computed on reading. Enabled is overwritten too: it becomes false when the state is
// FSC_ALLNOT, although Create sets it to true.
void TDataScript::ActualiserEtatFichier() {
    const bool fichier = LireDateFichier(Fichier, FileDate);
    FileSize = fichier ? QFileInfo(Fichier).size() : 0;
    CodeExistanceFichier = FileStreamCoexist(fichier, BlobSize > 0, FileDate, BlobDate);
    Enabled = CodeExistanceFichier != FSC_ALLNOT;
}

void TDataScript::ChargerContenu(QIODevice &AStream) const {
    auto q = LectureScript(Sql().SelectContenu);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(Id);
    q->Execute();
    // A missing row and a NULL content both write nothing, which the caller sees as no bytes and
    // not as an error. Eof is tested first because there is no column to read without a row.
    if (!q->Eof() && !q->AsIsNull(0))
        q->ReadBlobToStream(0, &AStream);
    AStream.seek(0);
}

void TDataScript::SaveFileToStream() {
    QFile f(Fichier);
    // isFile also refuses a folder of that name, which mere existence would let through.
    if (Fichier.isEmpty() || !QFileInfo(Fichier).isFile())
        throw Exception(QStringLiteral("Le fichier %1 n'existe pas.").arg(Fichier));
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(
            QStringLiteral("Impossible de lire le fichier %1 : %2").arg(Fichier, f.errorString()));
    // The content takes the file's own date, so the two compare as equal just after the copy. If
    // the date stays 0, SaveFileStreamToBlob uses the current time.
    TDateTime date = 0;
    LireDateFichier(Fichier, date);
    SaveFileStreamToBlob(f, Fichier, date);
}

// Moves a class under the application in IdAppli. Its items need no change, since their
// application is found through the class. The statement is written here because CATCLASSE is the
// same table for every family.
void TDataScript::UpdateClasse() {
    auto q = EcritureScript(QStringLiteral("UPDATE CATCLASSE SET codeapp_id = :app WHERE id = :id"));
    q->ParamByName(QStringLiteral("app"))->SetAsGuid(IdAppli);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(IdClass);
    q->Execute();
    flgModifie = false;
}

// With keys R-007 and R-012 in the class, the digits give 7 and 12, so numbering starts at 13.
// Numbers 13 to 1012 are tried in turn, and the first whose formatted key is free in the whole
// family is returned; if all are taken, the key for 13 comes back. Keys without digits are
// ignored, and a class with no numbered key starts at 1. The result is empty when the class does
// not exist.
QString TDataScript::GetLastNumCle() const {
    auto q = LectureScript(Sql().NumCle);
    q->ParamByName(QStringLiteral("class"))->SetAsGuid(IdClass);
    q->Execute();
    return q->Eof() ? QString() : q->AsString(0);
}

// Searches the whole family, not just the item's class, and does not count the item's own row, so
// an unchanged key is not reported as taken.
bool TDataScript::CleExiste(const QString &ACle) const {
    auto q = LectureScript(Sql().CleExiste);
    q->ParamByName(QStringLiteral("cle"))->SetAsString(ACle);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(Id);
    q->Execute();
    return !q->Eof();
}

void TDataScript::LireTitres(QStringList &AItems) const {
    AItems.clear();
    auto q = LectureScript(Sql().Titres);
    q->Execute();
    for (; !q->Eof(); q->Next())
        AItems << q->AsString(0);
}

void TDataScript::LireHistoriqueParams(THistoriqueParams &AItems, bool AAvecTitre) const {
    AItems.Clear();
    auto q = LectureScript(Sql().HistoriqueParams);
    q->Execute();
    for (; !q->Eof(); q->Next()) {
        const QString nom = q->AsString(QStringLiteral("PARAM"));
        // Gives "DEBUT=Date de début" with captions and "DEBUT" without. The type is added in the
        // same turn, which keeps Lignes and Types at matching indexes.
        AItems.Lignes << (AAvecTitre ? nom + QLatin1Char('=') + q->AsString(QStringLiteral("TITRE")) : nom);
        AItems.Types.push_back(q->AsInt32(QStringLiteral("TYPEX")));
    }
}

void TDataScript::AjouterParamParNom(std::vector<TDataParamRap> &AListe, const QString &ANom,
                                     const THistoriqueParams &AHistorique) const {
    const QString nom = QLocale().toUpper(ANom);
    // The list being built is checked first, so a name used several times in a source yields one
    // parameter, at the place of its first use.
    for (const TDataParamRap &p : AListe) {
        if (p.Param.compare(nom, Qt::CaseInsensitive) == 0)
            return;
    }
    const int i = FindParam(nom);
    if (i >= 0) {
        // Copying the existing parameter keeps the type, caption and value the user already gave
        // it when the list is rebuilt.
        AListe.push_back(Param[size_t(i)]);
        return;
    }
    TDataParamRap p;
    p.Param = nom;
    ProposerParam(nom, &AHistorique, p.Titre, p.Valeur, p.TypeParam);
    AListe.push_back(p);
}
