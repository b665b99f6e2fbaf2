#include "reports/DataScriptListes.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgSql.h"
#include "platform/Exception.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

namespace {

QString InsertUtilisateur() {
    return QStringLiteral(
        "COALESCE(public.get_current_user_id(), '00000000-0000-0000-0000-000000000000'::uuid), "
        "COALESCE(public.get_current_noeud(), '001')");
}

} // namespace

QString RequeteSansPointVirgule(QString ASql) {
    ASql = ASql.trimmed();
    while (ASql.endsWith(QLatin1Char(';')))
        ASql = ASql.left(ASql.size() - 1).trimmed();
    return ASql;
}

QString FormatColonneParType(unsigned AOid) {
    switch (AOid) {
    case 20:
    case 21:
    case 23:
        return QStringLiteral("#,0");
    case 700:
    case 701:
    case 790:
    case 1700:
        return QStringLiteral("#,0.00");
    default:
        return QString();
    }
}

// ---- TDataScriptTexte

QString TDataScriptTexte::LireTexte() {
    ActualiserEtatFichier();
    switch (CodeExistanceFichier) {
    case FSC_ALLNOT:
        return QString();
    case FSC_FILE:
    case FSC_FILENEWER: {
        QFile f(Fichier);
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(
                QStringLiteral("Impossible de lire le fichier %1 : %2").arg(Fichier, f.errorString()));
        return DecoderTexte(f.readAll());
    }
    default: {
        QBuffer b;
        b.open(QIODevice::ReadWrite);
        ChargerContenu(b);
        return DecoderTexte(b.data());
    }
    }
}

void TDataScriptTexte::EcrireTexte(const QString &ATexte) {
    QByteArray octets = ATexte.toUtf8();
    TDateTime date = DateTime::Now();
    if (!Fichier.isEmpty() && QFileInfo(Fichier).absoluteDir().exists()) {
        QFile f(Fichier);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(octets) != octets.size())
            throw Exception(
                QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(Fichier, f.errorString()));
        f.close();
        TDateTime d = 0;
        if (LireDateFichier(Fichier, d))
            date = d;
    }
    QBuffer b(&octets);
    b.open(QIODevice::ReadOnly);
    SaveFileStreamToBlob(b, Fichier, date);
}

void TDataScriptTexte::SaveFileStreamToBlob(QIODevice &AStream, const QString &AFileName,
                                            TDateTime ADateFichier) {
    AStream.seek(0);
    QByteArray utf8 = DecoderTexte(AStream.readAll()).toUtf8();
    QBuffer b(&utf8);
    b.open(QIODevice::ReadOnly);
    TDataScript::SaveFileStreamToBlob(b, AFileName, ADateFichier);
}

void TDataScriptTexte::EnregistrerValeurs(const QStringList &ANoms, const QStringList &AValeurs) {
    if (Id.IsEmpty() || ANoms.isEmpty())
        return;
    auto q = TKvPgSql::CreateWrite(Sql().UpdateParamValeur, true);
    for (qsizetype i = 0; i < ANoms.size(); ++i) {
        const QString valeur = i < AValeurs.size() ? AValeurs[i] : QString();
        q->ParamByName(QStringLiteral("valeur"))->SetAsString(valeur);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(Id);
        q->ParamByName(QStringLiteral("param"))->SetAsString(ANoms[i]);
        q->Execute();
        const int k = FindParam(ANoms[i]);
        if (k >= 0)
            Param[size_t(k)].Valeur = valeur;
    }
}

QString TDataScriptTexte::TexteSource(const QString &AFileName) {
    if (!AFileName.isEmpty() && QFileInfo(AFileName).isFile()) {
        QFile f(AFileName);
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(
                QStringLiteral("Impossible de lire le fichier %1 : %2").arg(AFileName, f.errorString()));
        return DecoderTexte(f.readAll());
    }
    return LireTexte();
}

void TDataScriptTexte::AjouterParamsSql(std::vector<TDataParamRap> &AListe, const QString &ASql,
                                        const THistoriqueParams &AHistorique) const {
    auto q = TKvPgSql::CreateRead(ASql, true);
    q->Prepare();
    TKvPgParams &params = q->Params();
    for (int i = 0; i < params.Count(); ++i)
        AjouterParamParNom(AListe, params.Items(i)->Name(), AHistorique);
}

// ---- TDataScriptExp

TDataScriptExp::TDataScriptExp() {
    Create();
}

void TDataScriptExp::Create() {
    TDataScriptTexte::Create();
    Sortie.clear();
    Corbeille.clear();
    Separateur = QLatin1Char(';');
}

void TDataScriptExp::Assign(const TDataScript &ASource) {
    TDataScriptTexte::Assign(ASource);
    if (const auto *e = dynamic_cast<const TDataScriptExp *>(&ASource)) {
        Sortie = e->Sortie;
        Corbeille = e->Corbeille;
        Separateur = e->Separateur;
    }
}

TDataScriptSql TDataScriptExp::Sql() const {
    static const TDataScriptSql s = ConstruireSqlFamille(
        TDataScriptFamille{"EXPORTDATA", "e", "LISTEXPORTDATA", "codexport_id", "DRA_EXPORTDATA", "EXP####",
                           true},
        QStringLiteral("e.OUTPUTFILE, e.CORBEILLE, e.SEPARATEUR"),
        QStringLiteral("OUTPUTFILE, CORBEILLE, SEPARATEUR"),
        QStringLiteral(":sortie, :corbeille, :separateur"),
        QStringLiteral("OUTPUTFILE = :sortie, CORBEILLE = :corbeille, SEPARATEUR = :separateur"), true,
        QString());
    return s;
}

QString TDataScriptExp::GetFiltreFichier() const {
    return QStringLiteral("Scripts d'exportation (*.scp)|*.scp|Tous les fichiers (*.*)|*.*");
}

void TDataScriptExp::SetItemParams(TKvPgSql &ASql) {
    TDataScriptTexte::SetItemParams(ASql);
    ASql.ParamByName(QStringLiteral("sortie"))->SetAsString(Sortie);
    ASql.ParamByName(QStringLiteral("corbeille"))->SetAsString(Corbeille);
    ASql.ParamByName(QStringLiteral("separateur"))->SetAsString(QString(Separateur));
}

void TDataScriptExp::LoadinfoItem(TKvPgSql &ASql) {
    TDataScriptTexte::LoadinfoItem(ASql);
    Sortie = ASql.AsString(QStringLiteral("OUTPUTFILE"));
    Corbeille = ASql.AsString(QStringLiteral("CORBEILLE"));
    const QString sep = ASql.AsString(QStringLiteral("SEPARATEUR"));
    Separateur = sep.isEmpty() ? QLatin1Char(';') : sep.at(0);
}

void TDataScriptExp::RetreiveParamDataFromFile(const QString &AFileName, bool) {
    const QStringList lignes = TexteSource(AFileName).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    THistoriqueParams historique;
    LireHistoriqueParams(historique, true);
    std::vector<TDataParamRap> liste;
    QString erreurs;
    static const QRegularExpression marqueur(QStringLiteral("@@(\\w+)"));
    static const QRegularExpression marqueurNul(QStringLiteral("@@\\w+"));
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        const QString ligne = lignes[i].trimmed().toUpper();
        if (ligne.startsWith(QLatin1String("PARAMSQL="))) {
            const QString nom = ligne.mid(9).section(QLatin1Char('='), 0, 0).trimmed();
            if (!nom.isEmpty())
                AjouterParamParNom(liste, nom, historique);
        } else if (ligne.startsWith(QLatin1String("SELECT"))) {
            QString requete;
            qsizetype j = i;
            for (; j < lignes.size(); ++j) {
                requete += lignes[j] + QStringLiteral("\r\n");
                if (lignes[j].contains(QLatin1Char(';')))
                    break;
            }
            i = j; // the scan goes on after the statement
            for (auto it = marqueur.globalMatch(requete); it.hasNext();)
                AjouterParamParNom(liste, it.next().captured(1), historique);
            requete.replace(marqueurNul, QStringLiteral("NULL"));
            try {
                AjouterParamsSql(liste, RequeteSansPointVirgule(requete), historique);
            } catch (const Exception &e) {
                erreurs += e.Message() + QLatin1Char('\n');
            }
        }
    }
    Param = liste;
    flgModifie = true;
    if (!erreurs.trimmed().isEmpty())
        throw Exception(erreurs.trimmed());
}

// ---- TDataScriptUserList

void TDataScriptUserList::Create() {
    TDataScriptTexte::Create();
    InfoGridCol.clear();
    InfotypeAction.clear();
    KeyFieldName.clear();
}

void TDataScriptUserList::Assign(const TDataScript &ASource) {
    TDataScriptTexte::Assign(ASource);
    if (const auto *l = dynamic_cast<const TDataScriptUserList *>(&ASource)) {
        KeyFieldName = l->KeyFieldName;
        InfoGridCol = l->InfoGridCol;
        InfotypeAction = l->InfotypeAction;
    }
}

TDataScriptSql TDataScriptUserList::Sql() const {
    static const TDataScriptSql s = [] {
        TDataScriptSql r = ConstruireSqlFamille(
            TDataScriptFamille{"USERLISTE", "l", "USERLISTPARAM", "codeuser_id", "DRA_USERLISTE", "LST####",
                               true},
            QStringLiteral("l.KEYFIELDNAME"), QStringLiteral("KEYFIELDNAME"), QStringLiteral(":cle_liste"),
            QStringLiteral("KEYFIELDNAME = :cle_liste"), false, QString());
        r.DeleteParams = QStringLiteral("WITH c AS (DELETE FROM USERLISTCOLUMN WHERE codeuser_id = :id), "
                                        "a AS (DELETE FROM USERLISTACTION WHERE codeuser_id = :id) "
                                        "DELETE FROM USERLISTPARAM WHERE codeuser_id = :id");
        return r;
    }();
    return s;
}

QString TDataScriptUserList::GetFiltreFichier() const {
    return QStringLiteral("Requêtes SQL (*.sql)|*.sql|Tous les fichiers (*.*)|*.*");
}

int TDataScriptUserList::IndexofGridCol(const QString &AName) const {
    for (size_t i = 0; i < InfoGridCol.size(); ++i) {
        if (InfoGridCol[i].FieldName.compare(AName, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void TDataScriptUserList::SetItemParams(TKvPgSql &ASql) {
    ASql.ParamByName(QStringLiteral("cle_liste"))->SetAsString(KeyFieldName);
}

void TDataScriptUserList::LoadinfoItem(TKvPgSql &ASql) {
    TDataScriptTexte::LoadinfoItem(ASql);
    KeyFieldName = ASql.AsString(QStringLiteral("KEYFIELDNAME"));
}

void TDataScriptUserList::LoadParamFromDataBase() {
    TDataScriptTexte::LoadParamFromDataBase();
    InfoGridCol.clear();
    InfotypeAction.clear();
    if (Id.IsEmpty())
        return;
    auto c =
        TKvPgSql::CreateRead(QStringLiteral("SELECT TITRE, FIELDNAME, VISIBLE, FORMAT FROM USERLISTCOLUMN "
                                            "WHERE codeuser_id = :id ORDER BY DATECREATION, id"),
                             true);
    c->ParamByName(QStringLiteral("id"))->SetAsGuid(Id);
    c->Execute();
    for (; !c->Eof(); c->Next()) {
        InfoGridCol.push_back(
            TInfoUserGridCol{c->AsString(0), c->AsString(1), c->AsBoolean(2), c->AsString(3)});
    }
    auto a = TKvPgSql::CreateRead(QStringLiteral("SELECT TYPEX, FIELDNAME FROM USERLISTACTION "
                                                 "WHERE codeuser_id = :id ORDER BY DATECREATION, id"),
                                  true);
    a->ParamByName(QStringLiteral("id"))->SetAsGuid(Id);
    a->Execute();
    for (; !a->Eof(); a->Next())
        InfotypeAction.push_back(TInfoUsertypeAction{a->AsString(1), TextToGuid(a->AsString(0))});
}

void TDataScriptUserList::SaveItemChildren() {
    auto c = TKvPgSql::CreateWrite(
        QStringLiteral("INSERT INTO USERLISTCOLUMN (iduser_id, NOEUD, codeuser_id, TITRE, "
                       "FIELDNAME, VISIBLE, FORMAT) VALUES (%1, :id, :titre, :champ, "
                       ":visible::boolean, :format)")
            .arg(InsertUtilisateur()),
        true);
    for (const TInfoUserGridCol &col : InfoGridCol) {
        c->ParamByName(QStringLiteral("id"))->SetAsGuid(Id);
        c->ParamByName(QStringLiteral("titre"))->SetAsString(col.Titre);
        c->ParamByName(QStringLiteral("champ"))->SetAsString(col.FieldName);
        c->ParamByName(QStringLiteral("visible"))->SetAsBoolean(col.Visible);
        c->ParamByName(QStringLiteral("format"))->SetAsString(col.Format);
        c->Execute();
    }
    auto a = TKvPgSql::CreateWrite(
        QStringLiteral("INSERT INTO USERLISTACTION (iduser_id, NOEUD, codeuser_id, TYPEX, "
                       "FIELDNAME) VALUES (%1, :id, :action, :champ)")
            .arg(InsertUtilisateur()),
        true);
    for (const TInfoUsertypeAction &act : InfotypeAction) {
        if (act.TypeAction.IsEmpty())
            continue;
        a->ParamByName(QStringLiteral("id"))->SetAsGuid(Id);
        a->ParamByName(QStringLiteral("action"))->SetAsString(GUIDToString(act.TypeAction));
        a->ParamByName(QStringLiteral("champ"))->SetAsString(act.FieldName);
        a->Execute();
    }
}

void TDataScriptUserList::RetreiveParamDataFromFile(const QString &AFileName, bool) {
    const QString requete = RequeteSansPointVirgule(TexteSource(AFileName));
    if (requete.isEmpty())
        return;
    THistoriqueParams historique;
    LireHistoriqueParams(historique, true);
    std::vector<TDataParamRap> liste;
    AjouterParamsSql(liste, requete, historique);
    auto q = TKvPgSql::CreateRead(requete, true);
    q->Prepare();
    std::vector<TInfoUserGridCol> colonnes;
    for (int i = 0; i < q->FieldCount(); ++i) {
        const TPGField_Info f = q->FieldInfo(i);
        int trouve = -1;
        for (size_t k = 0; k < InfoGridCol.size(); ++k) {
            if (InfoGridCol[k].FieldName.compare(f.FieldName, Qt::CaseInsensitive) == 0)
                trouve = int(k); // the last of several that match
        }
        if (trouve >= 0)
            colonnes.push_back(InfoGridCol[size_t(trouve)]);
        else
            colonnes.push_back(
                TInfoUserGridCol{f.FieldName, f.FieldName, true, FormatColonneParType(f.FieldType)});
    }
    Param = liste;
    InfoGridCol = colonnes;
    flgModifie = true;
}
