/*
 * Builds the form that edits one employer, including the reference period and limits of paid
 * leave, and holds the SQL behind it. Construire creates the editors and hooks the insert event,
 * InitComponent sets the connection and statements, and CreateFrame ends by loading the row
 * through Actualiser. The leave defaults (month 7, day 1, 30 days) appear in the select, the
 * insert, the update and EmployeurAfterInsert, and these four places have to agree. Deleting an
 * employer only dates the row, and the lists skip dated rows.
 */
#include "payroll/settings/FicheEmployeur.h"

#include "data/KvPgConnectionAccessor.h"
#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7MruEdit.h"
#include "kit/Kv7PopupEditComptable.h"
#include "payroll/settings/PaieReglage.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"

#include <QtWidgets/QLabel>

TFrKvFicheEmployeur::TFrKvFicheEmployeur(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheEmployeurInfoParams>()), FSrc(&FEmployeur) {
    FEmployeur.SetName(QStringLiteral("Employeur"));
    FEmployeur.SetKeyFieldName(QStringLiteral("id"));
    Construire();
}

TFrKvFicheEmployeur::~TFrKvFicheEmployeur() = default;

QString TFrKvFicheEmployeur::SqlListeReglage() {
    return QStringLiteral("select id, RAISONSOCIALE from EMPLOYEUR WHERE datesuppression IS NULL order by 2");
}

// Marks the row instead of removing it. The test on datesuppression makes a second deletion match
// no row, so the first date stays.
QString TFrKvFicheEmployeur::SqlSuppressionReglage() {
    return QStringLiteral("update EMPLOYEUR set datesuppression = current_timestamp WHERE id = :id and "
                          "datesuppression is null");
}

void TFrKvFicheEmployeur::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    TLayoutGroup *fiche = root->AddGroup(QStringLiteral("grpFiche"), QStringLiteral("Fiche employeur"));
    // Makes one plain text editor bound to a column; ANom also names its layout item, so "regcom"
    // gives "itmregcom". Names and columns are ASCII and pass as Latin-1, but captions and hints
    // hold accents and must be decoded as UTF-8, or "N° adhérent" would show wrong characters.
    auto texte = [&](const char *ANom, const char *AChamp, int ALongueur, const char *ACaption,
                     const char *AHint) {
        auto *e = new TKvTextEdit;
        e->setObjectName(QLatin1String(ANom));
        e->setMaxLength(ALongueur);
        e->setToolTip(QString::fromUtf8(AHint));
        e->SetDataBinding(&FSrc, QLatin1String(AChamp));
        fiche->AddItem(QStringLiteral("itm") + QLatin1String(ANom), e, QString::fromUtf8(ACaption));
        return e;
    };

    FRaisonSociale = new Tkv7MruEdit;
    FRaisonSociale->setObjectName(QStringLiteral("raisonSociale"));
    FRaisonSociale->SetMajuscules(true);
    FRaisonSociale->SetMaxLength(100);
    FRaisonSociale->setToolTip(QStringLiteral("Raison Sociale de l'employeur"));
    FRaisonSociale->SetDataBinding(&FSrc, QStringLiteral("raisonsociale"));
    fiche->AddItem(QStringLiteral("itmRaisonSociale"), FRaisonSociale, QStringLiteral("Raison sociale"));

    FAdresse = new Tkv7MruEdit;
    FAdresse->setObjectName(QStringLiteral("Adresse"));
    FAdresse->SetMaxLength(128);
    FAdresse->setToolTip(QStringLiteral("Adresse de l'employeur"));
    FAdresse->SetDataBinding(&FSrc, QStringLiteral("adresse"));
    fiche->AddItem(QStringLiteral("itmAdresse"), FAdresse, QStringLiteral("Adresse"));

    texte("noadherent", "noadherent", 25, "N° adhérent", "Numéro d'adhérent");
    texte("regcom", "regcom", 25, "Reg/Com", "Numéro du registre de commerce");
    texte("matfiscal", "matfiscal", 25, "Mat/Fisc", "Identifiant fiscal");
    texte("artimpos", "artimpos", 25, "N° Article", "Numéro d'article d'imposition");

    FCpNumero = new Tkv7DBPopupEditComptable;
    FCpNumero->setObjectName(QStringLiteral("cpnumero"));
    FCpNumero->setToolTip(QStringLiteral("Numéro du compte comptable"));
    FCpNumero->SetDataBinding(&FSrc, QStringLiteral("cpnumero"));
    fiche->AddItem(QStringLiteral("itmcpnumero"), FCpNumero, QStringLiteral("Compta compte"));

    texte("cpauxilier", "cpauxilier", 15, "Compta aux", "Code auxilliaire comptable");
    texte("observation", "observation", 32767, "Observation", "Observation");

    // The four leave settings side by side, each caption above its editor.
    TLayoutGroup *conges =
        root->AddGroup(QStringLiteral("grpConges"), QStringLiteral("Congés payés (période de référence)"));
    conges->SetDirection(ldHorizontal);
    // Each setting gets a borderless group of its own inside the horizontal one, holding a label
    // item and an editor item. The items' own captions are hidden because the QLabel already
    // serves as caption.
    auto colonne = [&](const char *ANom, QWidget *AEditeur, const char *ACaption, const char *AHint) {
        AEditeur->setObjectName(QLatin1String(ANom));
        AEditeur->setToolTip(QString::fromUtf8(AHint));
        TLayoutGroup *g = conges->AddGroup(QStringLiteral("grp") + QLatin1String(ANom));
        g->SetShowCaption(false);
        g->SetShowBorder(false);
        g->AddItem(QStringLiteral("lbl") + QLatin1String(ANom), new QLabel(QString::fromUtf8(ACaption)))
            ->SetShowCaption(false);
        g->AddItem(QStringLiteral("itm") + QLatin1String(ANom), AEditeur)->SetShowCaption(false);
    };
    // Whole numbers from 1 to AMax; zero cannot be entered.
    auto spin = [&](int AMax) {
        auto *s = new TKvSpinEdit;
        s->setDecimals(0);
        s->setRange(1, AMax);
        return s;
    };
    // Shows at most two decimals and no trailing zeros: 30 reads "30" and 2.5 keeps its one
    // decimal. Two is also the scale of the numeric(6,2) casts used on saving.
    auto calc = [&] {
        auto *c = new TKvCalcEdit;
        c->SetDisplayFormat(QStringLiteral("0.##"));
        return c;
    };
    FCongeDebutMois = spin(12);
    FCongeDebutMois->setFixedWidth(80);
    FCongeDebutMois->SetDataBinding(&FSrc, QStringLiteral("conge_debut_mois"));
    colonne("conge_debut_mois", FCongeDebutMois, "Mois début",
            "Mois de début de la période annuelle de référence des congés (7 = juillet)");
    FCongeDebutJour = spin(31);
    FCongeDebutJour->SetDataBinding(&FSrc, QStringLiteral("conge_debut_jour"));
    colonne("conge_debut_jour", FCongeDebutJour, "Jour début",
            "Jour de début de la période annuelle de référence des congés (1 par défaut)");
    FCongePlafond = calc();
    FCongePlafond->SetDataBinding(&FSrc, QStringLiteral("conge_plafond"));
    colonne("conge_plafond", FCongePlafond, "Plafond annuel (j)",
            "Plafond annuel d'acquisition des congés payés en jours (30 j par défaut)");
    // The one leave setting without a default: left blank it stays null, which means no limit,
    // whereas 0 is a real value.
    FCongeReportMax = calc();
    FCongeReportMax->SetDataBinding(&FSrc, QStringLiteral("conge_report_max"));
    colonne("conge_report_max", FCongeReportMax, "Report max (j)",
            "Plafond maximal de jours reportables à la clôture (vide = report illimité)");

    // Hooked during construction, so it is in place before CreateFrame can open a new row.
    FEmployeur.AfterInsert = [this](TDataSet *) { EmployeurAfterInsert(); };
}

void TFrKvFicheEmployeur::InitComponent() {
    FEmployeur.SetDatabase(GetFactDatabase());
    // An old row with null leave settings is shown with 7, 1 and 30, and the next update writes
    // these values into it. conge_report_max is read as it is, so that null still reaches the
    // editor as blank.
    FEmployeur.SetSQL(
        QStringLiteral("SELECT id, raisonsociale, adresse, noadherent, regcom, matfiscal, artimpos, "
                       "observation, cpauxilier, "
                       "cpnumero,\r\n  COALESCE(conge_debut_mois, 7)::integer AS conge_debut_mois,\r\n  "
                       "COALESCE(conge_debut_jour, 1)::integer AS conge_debut_jour,\r\n  "
                       "COALESCE(conge_plafond, 30)::float8 AS "
                       "conge_plafond,\r\n  conge_report_max::float8 AS conge_report_max\r\nFROM "
                       "employeur\r\nWHERE id = :id"));
    // AfterInsert has already filled the defaults; the COALESCE calls cover a field the user
    // cleared afterwards. The numeric(6,2) casts round to two decimals, 12.346 becoming 12.35, and
    // make the statement fail from 10000 upwards.
    FEmployeur.SetSQLInsert(QStringLiteral(
        "INSERT INTO employeur (id, raisonsociale, adresse, noadherent, regcom, matfiscal, artimpos, "
        "observation, "
        "cpauxilier, cpnumero, conge_debut_mois, conge_debut_jour, conge_plafond, conge_report_max)\r\n"
        "VALUES (COALESCE(:id, uuidv7()), :raisonsociale, :adresse, :noadherent, :regcom, :matfiscal, "
        ":artimpos, :observation, "
        ":cpauxilier, :cpnumero,\r\n  COALESCE(CAST(:conge_debut_mois AS smallint), 7),\r\n  "
        "COALESCE(CAST(:conge_debut_jour AS smallint), 1),\r\n  COALESCE(CAST(:conge_plafond AS "
        "numeric(6,2)), "
        "30),\r\n  CAST(:conge_report_max AS numeric(6,2)))\r\nRETURNING id"));
    // Clearing the yearly ceiling therefore does not remove it: a null conge_plafond is saved as
    // 30. Clearing conge_report_max does save null, since its cast has no COALESCE around it.
    FEmployeur.SetSQLUpdate(QStringLiteral(
        "UPDATE employeur SET\r\n  raisonsociale = :raisonsociale,\r\n  adresse = :adresse,\r\n  noadherent "
        "= "
        ":noadherent,\r\n  regcom = :regcom,\r\n  matfiscal = :matfiscal,\r\n  artimpos = :artimpos,\r\n  "
        "observation = :observation,\r\n  cpauxilier = :cpauxilier,\r\n  cpnumero = :cpnumero,\r\n  "
        "conge_debut_mois = COALESCE(CAST(:conge_debut_mois AS smallint), 7),\r\n  conge_debut_jour = "
        "COALESCE(CAST(:conge_debut_jour AS smallint), 1),\r\n  conge_plafond = COALESCE(CAST(:conge_plafond "
        "AS "
        "numeric(6,2)), 30),\r\n  conge_report_max = CAST(:conge_report_max AS numeric(6,2))\r\nWHERE id = "
        ":id"));
    // Same dated deletion as SqlSuppressionReglage, for a delete made through the data set.
    FEmployeur.SetSQLDelete(QStringLiteral("UPDATE employeur SET datesuppression = CURRENT_TIMESTAMP WHERE "
                                           "id = :id AND datesuppression IS NULL"));
    // Read again on each opening of the list: a name shared by two employers shows once.
    FRaisonSociale->SetSql(QStringLiteral("SELECT DISTINCT raisonsociale FROM employeur WHERE raisonsociale "
                                          "IS NOT NULL AND raisonsociale <> '' "
                                          "AND datesuppression IS NULL ORDER BY 1"));
    // Suggests the addresses already in use by employers not deleted, each once.
    FAdresse->SetSql(QStringLiteral("SELECT DISTINCT adresse FROM employeur WHERE adresse IS NOT NULL AND "
                                    "adresse <> '' AND datesuppression IS NULL ORDER BY 1"));
    // The account editor gets the connection for itself, apart from the one FEmployeur uses to
    // read and save the row.
    FCpNumero->Properties().SetDatabase(GetFactDatabase());
}

void TFrKvFicheEmployeur::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    Actualiser();
}

void TFrKvFicheEmployeur::Actualiser(const TGUID &AId) {
    // The name becomes required through the callback, which needs the field object that the data
    // set cannot give before it has its statement.
    PaieReglage::ChargerFiche(*this, FEmployeur, CompteurDataChg(), AId, [this] {
        FEmployeur.FieldByName(QStringLiteral("raisonsociale"))->SetRequired(true);
    });
}

QString TFrKvFicheEmployeur::GetTitleNode() {
    return FEmployeur.Active() ? FEmployeur.FieldByName(QStringLiteral("raisonsociale"))->AsString()
                               : QString();
}

bool TFrKvFicheEmployeur::SauverFiche() {
    // ChargerFiche and SauverFiche are used as a pair on the same data set. The lambda names the
    // base class explicitly, so the helper reaches the base save without re-entering this
    // override.
    return PaieReglage::SauverFiche(*this, FEmployeur, [this] { return TFrBaseFiche::SauverFiche(); });
}

bool TFrKvFicheEmployeur::isEmpty() const {
    // The defaults of a new employer are the program's, never the user's.
    return FEmployeur.Active() && FEmployeur.State() == dsInsert && !ModifiedByUser();
}

// Gives a new row its leave defaults so that the user sees them before saving; conge_report_max is
// left null, that is, no limit.
void TFrKvFicheEmployeur::EmployeurAfterInsert() {
    // Held until the method returns, so it covers all three assignments. Without it the defaults
    // could count as user changes, and an untouched new employer would no longer pass isEmpty.
    const TDataChgGuard g(CompteurDataChg());
    FEmployeur.FieldByName(QStringLiteral("conge_debut_mois"))->SetAsInteger(7);
    FEmployeur.FieldByName(QStringLiteral("conge_debut_jour"))->SetAsInteger(1);
    FEmployeur.FieldByName(QStringLiteral("conge_plafond"))->SetAsFloat(30);
}

namespace {
// Constructed at program load; nothing else in this file refers to it, yet it is what ties the
// page to TSD_EMPLOYEUR.
const TInscription gInscriptionEmployeur([] {
    InscrirePage(PageClasseOf<TFrKvFicheEmployeur>(), TSD_EMPLOYEUR);
});
} // namespace
