#pragma once
// A real dossier with two user groups ("Achats", "Ventes"; the user in "Ventes"), a main window
// with its MDI area, a right check the test controls, and home pages opened through the registry:
// the user's own, or a group's model as an MDI window (so that a test drives it without the
// modal loop).

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "platform/prompts/Prompts.h"
#include "platform/tiles/TileControl.h"
#include "shell/ActionsRegistry.h"
#include "shell/accueil/Accueil.h"
#include "shell/accueil/AccueilWidgets.h"
#include "shell/accueil/FrKvAccueil.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSet>
#include <QtGui/QAction>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>

inline const char *const GroupeVentes = "0190eeee-0000-7000-8000-000000000001";
inline const char *const GroupeAchats = "0190eeee-0000-7000-8000-000000000002";

class AccueilEssai : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // the connected role is an administrator of the dossier (who prepares the groups' home
        // pages), written as the dossier's administration
        ExecAdmin(
            QStringLiteral("delete from accueil_element; delete from utilisateurs; delete from usergroups;"
                           "insert into usergroups (id, nom) values ('%1', 'Ventes'), ('%2', 'Achats');"
                           "insert into utilisateurs (username, nom, usergroup_id, administrateur) values "
                           "('%3', 'Samia', '%1', true);")
                .arg(QLatin1String(GroupeVentes), QLatin1String(GroupeAchats), db->UserName()));
        SetElementsIndisponibles(false);
        QCoreApplication::processEvents();
        principale = std::make_unique<QMainWindow>();
        mdi = new QMdiArea(principale.get());
        principale->setCentralWidget(mdi);
        principale->resize(1400, 900);
        principale->show();
        SetFormesMainForm(principale.get());
        InfoUserDossier()->InfoUser().FNom = QStringLiteral("Samia");
        InfoUserDossier()->InfoUser().FAdministrateur = true;
        FAutorisation = RegistreActions().Autorisation();
        RegistreActions().SetAutorisation([this](const QString &AId) { return !interdites.contains(AId); });
        SetAfficherRuban([](bool) {});
        AccueilAuDemarrage();
    }
    void TearDown() override {
        if (principale) {
            FermetureEnCours = true;
            for (TFoKvAccueil *f : FenetresAccueil())
                delete f;
            FermetureEnCours = false;
            Purger();
            SetFormesMainForm(nullptr);
            principale.reset();
            RegistreActions().SetAutorisation(FAutorisation);
            SetAfficherRuban({});
            InfoUserDossier()->InfoUser().FAdministrateur = false;
        }
        SetElementsIndisponibles(false);
        PgDossierTest::TearDown();
    }
    static void Purger() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Stores a group's model (nullptr: NULL, the default home).
    void Stocker(const char *AJson, const char *AGroupe = GroupeVentes) {
        ExecAdmin(QStringLiteral("update usergroups set accueil = %1 where id = '%2'")
                      .arg(AJson ? QStringLiteral("'%1'::jsonb").arg(QString::fromUtf8(AJson))
                                 : QStringLiteral("NULL"),
                           QLatin1String(AGroupe)));
    }
    // The stored model of a group, "NULL" when none.
    QString Stocke(const char *AGroupe = GroupeVentes) {
        auto q = TKvPgSql::CreateRead(
            db.get(), QStringLiteral("select coalesce(accueil::text, 'NULL') from usergroups where id = '%1'")
                          .arg(QLatin1String(AGroupe)));
        q->Execute();
        return q->AsString(0);
    }
    TFrKvAccueil *Ouvrir() {
        RegistreActions().Executer(QStringLiteral("fenetres.accueil"));
        return Dernier();
    }
    TFrKvAccueil *OuvrirModele(const char *AGroupe = GroupeVentes) {
        Formes().execute(FormeClasseOf<TFoKvAccueil>(),
                         [&](TCustomInfoParams &p) { p.SetId(TextToGuid(QLatin1String(AGroupe))); });
        return Dernier();
    }
    TFrKvAccueil *Dernier() {
        if (FenetresAccueil().isEmpty())
            return nullptr;
        FenetresAccueil().last()->parentWidget()->resize(1300, 820);
        QCoreApplication::processEvents();
        return FenetresAccueil().last()->FrKvAccueil();
    }
    // The menu item whose data is the tag (nullptr when absent), sub-menus included.
    static QAction *Commande(QMenu *AMenu, int ATag) {
        for (QAction *a : AMenu->actions()) {
            if (a->menu())
                if (QAction *s = Commande(a->menu(), ATag))
                    return s;
            if (!a->isSeparator() && a->data().toInt() == ATag && !a->menu())
                return a;
        }
        return nullptr;
    }
    static QStringList Textes(QMenu *AMenu) {
        QStringList l;
        for (QAction *a : AMenu->actions())
            l << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return l;
    }

    std::unique_ptr<QMainWindow> principale;
    QMdiArea *mdi = nullptr;
    QSet<QString> interdites;
    TVelmorAutorisation FAutorisation;
};
