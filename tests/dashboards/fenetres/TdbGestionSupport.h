#pragma once
// What the tests of the list of dashboards, the properties dialog and the sharing dialog share: a
// real dossier whose dashboards the fixture writes, a main window with its tabs for the window
// registry, a renderer that knows no source (so an opened dashboard computes nothing), the
// group's rights as the test sets them, and small readers of the dossier.

#include "dashboards/render/TdbRendu.h"
#include "dashboards/windows/FoTableauBord.h"
#include "dashboards/windows/FrTableauBord.h"
#include "dashboards/windows/TdbHorloge.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "shell/ActionsRegistry.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QWidget>

inline TGUID GuidGestion(const char *ATexte) {
    TGUID g;
    TryTextToGuid(QLatin1String(ATexte), g);
    return g;
}

// The renderer's services of an opened dashboard: no source is known, nothing is computed.
class TServicesGestion final : public ITdbServicesRendu {
public:
    bool TrouverSource(const QString &, TTdbSource &) override { return false; }
    ITdbCalculPtr LancerCalcul(const TTdbSource &, const TTdbParametres &, TTdbFinCalcul) override {
        ++Calculs;
        return std::make_shared<TTdbAttente>();
    }
    int Calculs = 0;
};

class TdbGestionTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Executer(QStringLiteral("DELETE FROM tdb_tableau"));
        EnvironnementTableauBord().Services = &FServices;
        FPrincipale = new QWidget;
        FZone = new QMdiArea(FPrincipale);
        SetFormesMainForm(FPrincipale);
        RegistreActions().SetAutorisation({});
    }
    void TearDown() override {
        RegistreActions().SetAutorisation({});
        delete FPrincipale;
        SetFormesMainForm(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        ReinitialiserEnvironnementTableauBord();
        PgDossierTest::TearDown();
    }

    void Executer(const QString &ASql) { db->ExecuteDirect(ASql); }
    // The first column of the first row as text (empty without a row or for NULL).
    QString Lire(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(db.get(), ASql);
        q->Execute();
        const QString r = q->RecordCount() > 0 && !q->IsNull(0, 0) ? q->AsString(0, 0) : QString();
        q->Close();
        return r;
    }
    // A dashboard of the dossier; AConfig is its definition's JSON text.
    void Inserer(const char *AId, const char *ACode, const QString &ATitre, bool AModele = false,
                 const QString &AConfig = QStringLiteral("{}")) {
        auto q = TKvPgSql::CreateWrite(
            db.get(),
            QStringLiteral("INSERT INTO tdb_tableau (id, code, titre, description, domaine, modele, config) "
                           "VALUES (CAST(:id AS uuid), :code, :titre, 'Sa description', 'Ventes', :modele, "
                           "CAST(:config AS jsonb))"));
        q->ParamByName(QStringLiteral("id"))->SetAsString(QLatin1String(AId));
        q->ParamByName(QStringLiteral("code"))->SetAsString(QLatin1String(ACode));
        q->ParamByName(QStringLiteral("titre"))->SetAsString(ATitre);
        q->ParamByName(QStringLiteral("modele"))->SetAsBoolean(AModele);
        q->ParamByName(QStringLiteral("config"))->SetAsString(AConfig);
        q->Execute();
        q->Close();
    }
    // The dashboard windows open on AId.
    int FenetresTableau(const TGUID &AId) const {
        int n = 0;
        for (TFoBase *w : FenetresMdi(FPrincipale))
            if (auto *t = dynamic_cast<TFoKvTableauBord *>(w))
                n += t->FrameTableau() && t->FrameTableau()->InfoParams()->Id() == AId;
        return n;
    }
    // The group may use every right but those of AInterdites.
    void Interdire(const QStringList &AInterdites) {
        const QSet<QString> interdites(AInterdites.begin(), AInterdites.end());
        RegistreActions().SetAutorisation(
            [interdites](const QString &ADroit) { return !interdites.contains(ADroit); });
    }

    TServicesGestion FServices;
    QPointer<QWidget> FPrincipale;
    QMdiArea *FZone = nullptr;
};
