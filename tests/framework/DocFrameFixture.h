#pragma once
// A document editor for tests and the fixture that opens it over a fresh dossier: categories,
// payment modes and documents made in the database, the editor in its window, the session's user,
// exercise and rights set, every question scripted and the recovery copies in a private folder.

#include "data/KvGroupRights.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/InterfaceShell.h"
#include "framework/documents/FoBaseDocument.h"
#include "framework/documents/FrBaseDocument.h"
#include "framework/documents/ModuleFacture.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/FakeGroupRights.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <functional>
#include <optional>

// What the next test frame is made with.
inline bool gChargeLie = false;
// The frame computes its balances itself (from the database) instead of taking `soldes`.
inline bool gSoldesReels = false;

// A document editor as the tests need one: it counts the commands it handles and lets a test
// step into the lines, the balances and the lines section of the recovery copy.
class TFrDocEssai : public TFrBaseDoc {
public:
    explicit TFrDocEssai(QWidget *AOwner) : TFrBaseDoc(AOwner) { flgChargeLie = gChargeLie; }
    bool TraiterMessage(int AMsg, qintptr w, qintptr l) override {
        ++recus[AMsg];
        return TFrBaseDoc::TraiterMessage(AMsg, w, l);
    }
    void ActualiseDoc(TChangeVertical m, const QVariant &) override { changes << m; }
    void UpdateListDoc() override {
        ++lignesEcrites;
        if (surLignes)
            surLignes();
    }
    bool AfficherSoldes() override {
        if (gSoldesReels)
            return TFrBaseDoc::AfficherSoldes();
        if (!soldes)
            return false;
        FSoldeFinal = soldes->first;
        FSoldeMax = soldes->second;
        return true;
    }
    QString GetSectionLignes() override { return sectionLignes ? sectionLignes() : QString(); }
    void RestoreLignesArticles(const QString &AJSONStr) override { lignesRestaurees = AJSONStr; }
    TDateTime &DateProposee() { return FOlddatefact; }

    QHash<int, int> recus;
    QList<TChangeVertical> changes;
    int lignesEcrites = 0;
    std::function<void()> surLignes;
    std::optional<std::pair<double, double>> soldes; // final balance, ceiling
    std::function<QString()> sectionLignes;
    QString lignesRestaurees;
};

class TfoDocEssai : public TfoCustomDocument {
public:
    using TfoCustomDocument::TfoCustomDocument;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrDocEssai>();
    }
};

// A group whose entries also hide bar buttons of the document windows.
class FakeGroupMasques : public FakeGroup {
public:
    QStringList masques;
    QStringList BoutonsMasques(TCompoType, const TGUID &, TTypeStringList) const override { return masques; }
};

class DocFrameFixture : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Account categories too: a combo that offers them picks the first by name, so one left by
        // an earlier test would change which account a later one reads.
        ExecAdmin(
            "TRUNCATE facture, lienfact, client, reglement, journal, catcomptecli, doccomptecli CASCADE");
        // The recovery service writes below the user's data folder.
        FDonneesAvant = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", FDonnees.path().toUtf8());
        periode = TGUID::New();
        InfoUserDossier()->SetIDUser(TGUID::New());
        InfoUserDossier()->ExerciceDatePeriode().FCodePeriode = periode;
        group = std::make_shared<FakeGroupMasques>();
        SessionRights::SetGroup(group);
        TInfoParamsSession s;
        s.CodePeriode = [this] { return periodeSession; };
        s.ExerciceCloture = [this](const TGUID &) { return exerciceClos; };
        SetInfoParamsSession(s);
        periodeSession = periode;
        gChargeLie = false;
        gSoldesReels = false;
    }
    void TearDown() override {
        delete window.data();
        QCoreApplication::processEvents();
        ClearInfoParamsSession();
        SessionRights::SetNoSession();
        LibererInfoUserDossier();
        if (FDonneesAvant.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", FDonneesAvant);
        PgDossierTest::TearDown();
    }

    void Exec(const char *sql) { TKvPgSql::CreateWrite(QString::fromUtf8(sql), true)->Execute(); }
    QString Texte(const QString &sql) {
        auto q = TKvPgSql::CreateRead(sql, true);
        q->Execute();
        return q->Eof() ? QString() : q->AsString(0);
    }

    TGUID Categorie(int typex, bool dateNoTime = false, int modeRemise = -1) {
        const TGUID id = TGUID::New();
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("insert into catfacture (id, categorie, typex, datenotime, moderemise) "
                           "values (:id, 'Essai', :typex, :dnt, :mr)"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("typex"))->SetAsInteger(typex);
        q->ParamByName(QStringLiteral("dnt"))->SetAsBoolean(dateNoTime);
        q->ParamByName(QStringLiteral("mr"))->SetAsSmallInt(int16_t(modeRemise));
        q->Execute();
        return id;
    }

    // A payment mode; with a treasury account when compte is set.
    TGUID Reglement(const char *nom, bool compte = false) {
        const TGUID id = TGUID::New();
        auto q = TKvPgSql::CreateWrite(QStringLiteral("insert into reglement (id, modereglement, libelle, "
                                                      "codecompte_id) values (:id, :nom, :nom, :cpt)"),
                                       true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("nom"))->SetAsString(QString::fromUtf8(nom));
        q->ParamByName(QStringLiteral("cpt"))->SetAsGuid(compte ? TGUID::New() : TGUID());
        q->Execute();
        return id;
    }

    // joursAvant dates the document that many days before today.
    TGUID Document(const TGUID &cat, int typex, bool verrou, int joursAvant) {
        return Document(cat, typex, verrou, "F-1", joursAvant);
    }
    TGUID Document(const TGUID &cat, int typex, bool verrou = false, const char *numero = "F-1",
                   int joursAvant = 0) {
        const TGUID id = TGUID::New();
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral(
                "insert into facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, verrou) "
                "values (:id, :typex, :cat, :per, :num, now() - make_interval(days => :jours), :v)"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("typex"))->SetAsInteger(typex);
        q->ParamByName(QStringLiteral("cat"))->SetAsGuid(cat);
        q->ParamByName(QStringLiteral("per"))->SetAsGuid(periode);
        q->ParamByName(QStringLiteral("num"))->SetAsString(QString::fromUtf8(numero));
        q->ParamByName(QStringLiteral("jours"))->SetAsInteger(joursAvant);
        q->ParamByName(QStringLiteral("v"))->SetAsBoolean(verrou);
        q->Execute();
        return id;
    }

    TFrDocEssai *Ouvrir(const TGUID &cat, const TGUID &doc = TGUID(), bool vider = true) {
        TDocInfoParams p;
        p.ChangeCat(cat);
        p.SetId(doc);
        p.SetCodePeriode(periode);
        window = TFoBase::Create<TfoDocEssai>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>());
        if (vider)
            QCoreApplication::processEvents();
        return static_cast<TFrDocEssai *>(static_cast<TfoCustomDocument *>(window.data())->DocFrame());
    }

    TGUID Entete(TFrBaseDoc *f, const char *champ) {
        return f->ModFact()->GetGuidField(f->ModFact()->Facture(), QLatin1String(champ));
    }

    QTemporaryDir FDonnees;
    QByteArray FDonneesAvant;
    TGUID periode, periodeSession;
    std::shared_ptr<FakeGroupMasques> group;
    bool exerciceClos = false;
    TScriptedPrompts prompts;
    QPointer<TFoBase> window;
};
