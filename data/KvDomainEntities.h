#pragma once
// Domain records passed between the framework, the document engine, the article lists and the
// rights code. They carry no behaviour; every subsystem uses the same fields in the same order.

#include "platform/DateTime.h"
#include "platform/Guid.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>

// Header data of a source document kept when a new document is made from existing ones (document
// links); read from the view v_facture_complete by the source document's id.
struct TInfoLiaisonDoc {
    TGUID FCodeCopie;                          // the source document's id
    TGUID FCodeCat;                            // codecat_id
    TGUID FCodeCli;                            // codecli_id
    TGUID FCodeRep;                            // coderep_id
    TGUID FCommercial;                         // commercial_id
    TGUID FCatBcom;                            // not read from the header
    int32_t FTypex = 0;                        // typex
    TGUID FMagExped;                           // mag_id
    TGUID FMagDestin;                          // magdest_id
    TDateTime FDateFact = 0;                   // datefact
    QString FModeRegl;                         // modereglement
    TGUID FCodeRegl;                           // codereglement_id
    TGUID FCodeCatPrix;                        // codecatprix_id
    double FMontantPaye = 0;                   // montantpaye
    double Fttc = 0;                           // ttc
    double FRemise = 0;                        // remise
    double FremiseP = 0;                       // remise / montantht, 0 when montantht is 0
    double FTht = 0;                           // montantht
    TDateTime FdateDeclare = 0;                // datedeclare
    TDateTime FdateD3 = 0;                     // dated3
    double FD3Tva = 0;                         // d3tva
    double FD3Cours = 0;                       // d3cours
    double FD3HT = 0;                          // d3ht
    double FGpsLat = 0;                        // gpslatitude
    double FGpsLon = 0;                        // gpslongitude
    QString FD3Num;                            // d3num
    QString FNumfact;                          // numfact
    QString FBonCommande;                      // bondecommande
    QString FDesignation;                      // designation
    QString FRef1, FRef2, FRef3, FRef4, FRef5; // ref1 to ref5
    QString FNomGen;                           // nomgen
    QString FADRGen;                           // adrgen
    QString FTelGen;                           // telgen
    QString FOffreValid;                       // offrevalidite
    QString FDelaiLiv;                         // delailivraison
    QString FModeLiv;                          // modelivraison
};
using TInfoLiaisonDocList = QList<TInfoLiaisonDoc>;

// An article to put on a document line.
struct TInfoArticle {
    TGUID codeart;
    TGUID codemark;
    TGUID codelot;
    double quantite = 0;
};
using TInfoArticleList = QList<TInfoArticle>;

// The settings of a discount category (table CATPAYREM); all zero when no category is chosen or
// its row is missing.
struct TCatPayRemRec {
    TGUID Code;           // the category's id
    double Remise = 0;    // the rate (remise)
    bool toutcli = false; // columns holding "O"
    bool toutart = false;
    bool verrou = false;
    int32_t TypeRemise = 0; // typex
};

// Rights of the current user group on one kind of window or category. Attrib: 0 hidden,
// 8 read-only, otherwise the sum of 1 add, 2 modify and 4 delete. A zeroed record is hidden, with
// no extra right, and not yet looked up.
struct TAccessCompe {
    uint8_t Attrib = 0;
    bool AffMarge = false; // may see margins
    bool Transfert = false;
    bool ModifPrix = false;    // may change prices
    bool Modiftarif = false;   // may change price lists
    bool DepassCredit = false; // may exceed a client's credit limit
    bool ModifTotaux = false;  // may change totals
    bool AffPrixAchat = false; // may see purchase prices
    bool Assigned = false;     // the rights have been looked up
};
