#include "reports/DataScriptRapport.h"

#include "data/KvPgSql.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/report/ReportModel.h"
#include "reports/TypesParam.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

TDataScriptSql TDataScriptRap::Sql() const {
    static const TDataScriptSql s = ConstruireSqlFamille(
        TDataScriptFamille{"RAPPORT", "r", "LISTPARAMRAP", "coderap_id", "DRA_RAPPORT", "RAP####", false},
        QString(), QString(), QString(), QString(), true, QStringLiteral("CODETEMPFACT"));
    return s;
}

QString TDataScriptRap::GetFiltreFichier() const {
    return QStringLiteral("Modèles de rapport (*.fr3;*.fr4;*.fr5;*.fr6)|*.fr3;*.fr4;*.fr5;*.fr6|"
                          "Tous les fichiers (*.*)|*.*");
}

bool TDataScriptRap::LoadFastReport(TRptReport &AReport) {
    ActualiserEtatFichier();
    try {
        switch (CodeExistanceFichier) {
        case FSC_ALLNOT:
            return false;
        case FSC_FILE:
        case FSC_FILENEWER:
            AReport.LoadFromFile(Fichier);
            break;
        default: {
            QBuffer contenu;
            contenu.open(QIODevice::ReadWrite);
            ChargerContenu(contenu);
            AReport.LoadFromStream(contenu);
            break;
        }
        }
    } catch (const Exception &e) {
        // Whichever window asked, the user must know which model is in the old format.
        if (e.Message() == TRptReport::FormatNonReconnu())
            throw Exception(QStringLiteral("%1 : %2").arg(Titre, e.Message()));
        throw;
    }
    AReport.FileName = Fichier;
    Description = AReport.Description.trimmed();
    return true;
}

void TDataScriptRap::EnregistrerModele(TRptReport &AReport) {
    TDateTime date = DateTime::Now();
    if (!Fichier.isEmpty() && QFileInfo(Fichier).absoluteDir().exists()) {
        AReport.SaveToFile(Fichier);
        TDateTime d = 0;
        if (LireDateFichier(Fichier, d))
            date = d;
    }
    QByteArray octets = AReport.SaveToBytes();
    QBuffer b(&octets);
    b.open(QIODevice::ReadOnly);
    SaveFileStreamToBlob(b, Fichier, date);
    Description = AReport.Description.trimmed();
}

void TDataScriptRap::AppliquerValeursParDefaut(TRptReport &AReport) const {
    for (const TDataParamRap &p : Param)
        AReport.SetVariable(p.Param, p.Valeur);
}

void TDataScriptRap::EnregistrerValeurs(const QStringList &ANoms, const QStringList &AValeurs) {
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

QString TDataScriptRap::LireDescription() {
    TRptReport r;
    return LoadFastReport(r) ? Description : QString();
}

void TDataScriptRap::RetreiveParamDataFromFile(const QString &AFileName, bool AMajTitre) {
    TRptReport r;
    if (!AFileName.isEmpty() && QFileInfo(AFileName).isFile())
        r.LoadFromFile(AFileName);
    else if (!LoadFastReport(r))
        return;
    THistoriqueParams historique;
    LireHistoriqueParams(historique, true);
    std::vector<TDataParamRap> liste;
    for (const TRptObject *requete : r.Queries())
        for (const TRptParam &p : TRptReport::Params(*requete))
            AjouterParamParNom(liste, p.Name, historique);
    Param = std::move(liste);
    Description = r.Description.trimmed();
    if (AMajTitre && !r.Name.trimmed().isEmpty())
        Titre = r.Name.trimmed();
    flgModifie = true;
}
