#pragma once
// The kinds of category that carry group rights, and the three bar-button lists of a rights
// entry. They sit in the data layer because the exercise record, the window parameters and the
// shell all ask rights by these kinds.

#include <cstdint>

// Kinds of category with rights entries, in the order of the rights document's rubrics.
enum TCompoType : uint8_t {
    TCT_MAIN,         // ribbon categories of the main window (older documents only)
    TCT_ARTICLE,      // article categories
    TCT_CLIENT,       // third-party categories
    TCT_DOCUMENT,     // document categories
    TCT_DOCREGL,      // payment document categories
    TCT_ECHEANCE,     // schedule document categories
    TCT_TRESOR,       // treasury accounts
    TCT_RAPPORT,      // report models
    TCT_LIST,         // user lists
    TCT_EXPORT,       // export models
    TCT_REGLEMENT,    // payment modes
    TCT_CATPAYREMISE, // discount categories
    TCT_DEPOT,        // depots
    TCT_MAG,          // stores
    TCT_CATSTOCK,     // stock categories
    TCT_CATCOMPTECLI, // third-party account categories
    TCT_TARIF,        // price lists
    TCT_EXERCICE,     // exercises (periods)
    TCT_AUCUN = 255   // no kind: the window has no category rights
};
constexpr int CompoTypeCount = TCT_EXERCICE + 1;

// Which bar-button list of an entry is meant: list, state (or edit) and movement windows.
enum TTypeStringList : uint8_t { TSTRL_LIST, TSTRL_ETAT, TSTRL_MVT, TSTRL_AUCUN = 255 };
constexpr int TypeStringListCount = TSTRL_MVT + 1;
