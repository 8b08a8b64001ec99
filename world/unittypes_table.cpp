// The fixed unit-type table: one row per unit type 0-141 with its flags, resources,
// sounds, names and texts. InitUnitTypeTable fills the templates from these rows.
#include "world/unittype.h"

namespace {

// Damage overlay offsets: count byte 1, then one x, y pair per facing 0-7.
const int8_t kDamageNone[] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Each of these tables is 17 bytes long, 1 + 2 * 8. Facing 3 has its pair at elements 7 and 8,
// here (0, -24).
const int8_t kDamageStorageUnit[] = {1, 0, -24, 0, -24, 0, -24, 0, -24, 0, -24, 0, -24, 0, -24, 0, -24};
// The pair is (10, -21) for all eight facings, so this overlay keeps its place whichever way the
// unit faces.
const int8_t kDamageDepot[] = {1, 10, -21, 10, -21, 10, -21, 10, -21, 10, -21, 10, -21, 10, -21, 10, -21};
// Row 3 uses (0, -51). The values are signed bytes, so an offset has to stay within -128 to 127.
const int8_t kDamageHangar[] = {1, 0, -51, 0, -51, 0, -51, 0, -51, 0, -51, 0, -51, 0, -51, 0, -51};
// Both parts are negative, (-40, -4). The x part comes first, so the large shift here is along x.
const int8_t kDamageShipyard[] = {1, -40, -4, -40, -4, -40, -4, -40, -4, -40, -4, -40, -4, -40, -4, -40, -4};
// Row 15 has the same values as kDamageAirUnitsPlant, but in an array of its own, so changing one
// leaves the other as it was.
const int8_t kDamageLightUnitsPlant[] = {1, 0, -8, 0, -8, 0, -8, 0, -8, 0, -8, 0, -8, 0, -8, 0, -8};
// Row 16 uses (-10, -34). The pair of facing 7 is the last, at elements 15 and 16.
const int8_t kDamageHeavyUnitsPlant[] = {1, -10, -34, -10, -34, -10, -34, -10, -34, -10, -34, -10, -34, -10, -34, -10, -34};
// Row 17 uses this table. Dropping a single number would turn each later x into a y and leave the
// array one byte short.
const int8_t kDamageAirUnitsPlant[] = {1, 0, -8, 0, -8, 0, -8, 0, -8, 0, -8, 0, -8, 0, -8, 0, -8};
// All eight pairs are written out even though they are equal, because the table does not store the
// number of facings and a reader has to count on eight.
const int8_t kDamageResearchCenter[] = {1, 0, -23, 0, -23, 0, -23, 0, -23, 0, -23, 0, -23, 0, -23, 0, -23};
// At -76 this is the largest shift in these tables, still well inside the range of a signed byte.
const int8_t kDamageGoldMiningStation[] = {1, 0, -76, 0, -76, 0, -76, 0, -76, 0, -76, 0, -76, 0, -76, 0, -76};
// Row 28 uses (8, -26). A zero pair, as in kDamageNone, is still a position; a row that shows no
// damage, such as row 26, has a null pointer instead.
const int8_t kDamageMiningStation[] = {1, 8, -26, 8, -26, 8, -26, 8, -26, 8, -26, 8, -26, 8, -26, 8, -26};

// Sound tables: sound event and sound resource, ended by event 0 with FXS_END (3192).
const UnitSound kSounds0[] = {{1, 2665}, {13, 2666}, {14, 2667}, {0, 3192}};  // RADAR13 RADAR15 RADAR16
// Row 1 answers only events 13 and 14; event 1, which row 0 has, gives -1 here.
const UnitSound kSounds1[] = {{13, 2668}, {14, 2669}, {0, 3192}};  // SSTOR15 SSTOR16
// Row 2 has kSwitchablePower yet no entries for events 8, 15 and 16, unlike the switchable rows
// from 14 on.
const UnitSound kSounds2[] = {{13, 2670}, {14, 2671}, {0, 3192}};  // DEPOT15 DEPOT16
// The events are those of row 2. A lookup of event 14 passes the entry of 13 first and returns
// 2673.
const UnitSound kSounds3[] = {{13, 2672}, {14, 2673}, {0, 3192}};  // HANGR15 HANGR16
// A lookup of event 8 passes both entries, meets event 0 and returns -1, not the 3192 that stands
// beside it.
const UnitSound kSounds4[] = {{13, 2674}, {14, 2675}, {0, 3192}};  // DOCK15 DOCK16
// Rows 5 to 12 have a null sound table, so for them soundFor returns -1 without a walk and no
// arrays stand between row 4 and this one.
const UnitSound kSounds13[] = {{13, 2676}, {14, 2677}, {0, 3192}};  // ROAD15 ROAD16
// The digits in a resource name are not the event number: event 8 plays the sound whose name ends
// in 10.
const UnitSound kSounds14[] = {{8, 2678}, {13, 2679}, {14, 2680}, {15, 2681}, {16, 2682}, {0, 3192}};  // SUNIT10 SUNIT15 SUNIT16 SUNIT17 SUNIT18
// The ids run on from row 14's 2682, so events 8, 13, 14, 15 and 16 take 2683 to 2687 in that
// order.
const UnitSound kSounds15[] = {{8, 2683}, {13, 2684}, {14, 2685}, {15, 2686}, {16, 2687}, {0, 3192}};  // LVP10 LVP15 LVP16 LVP17 LVP18
// A lookup of event 15 passes three entries and returns 2691. The entries ascend by event, but the
// walk does not depend on that.
const UnitSound kSounds16[] = {{8, 2688}, {13, 2689}, {14, 2690}, {15, 2691}, {16, 2692}, {0, 3192}};  // HVP10 HVP15 HVP16 HVP17 HVP18
// Event 16 with 2697 is the last entry that counts; one placed behind the event 0 entry would not
// be reached.
const UnitSound kSounds17[] = {{8, 2693}, {13, 2694}, {14, 2695}, {15, 2696}, {16, 2697}, {0, 3192}};  // AUNIT10 AUNIT15 AUNIT16 AUNIT17 AUNIT18
// Row 18 lacks kConstructorUnit, which rows 14 to 17 have, and still has their five events, so the
// set does not follow from that flag.
const UnitSound kSounds18[] = {{8, 2698}, {13, 2699}, {14, 2700}, {15, 2701}, {16, 2702}, {0, 3192}};  // RESEAR10 RESEAR15 RESEAR16 RESEAR17 RESEAR18
// Row 19 has no bits in flags2 and holds just events 13 and 14, a pair that rows 0 to 4 also
// answer.
const UnitSound kSounds19[] = {{13, 2703}, {14, 2704}, {0, 3192}};  // WPLAT15 WPLAT16
// Row 28 has the same five events but no id in common: event 8 is 2705 here and 2731 there.
const UnitSound kSounds20[] = {{8, 2705}, {13, 2706}, {14, 2707}, {15, 2708}, {16, 2709}, {0, 3192}};  // GOLDMI10 GOLDMI15 GOLDMI16 GOLDMI17 GOLDMI18
// Row 21 lacks kBuilding and still has the five events, so the size of a building does not decide
// them; event 8 gives 2710.
const UnitSound kSounds21[] = {{8, 2710}, {13, 2711}, {14, 2712}, {15, 2713}, {16, 2714}, {0, 3192}};  // POWER_PLANT_S10 POWER_PLANT_S15 POWER_PLANT_S16 POWER_PLANT_S17 POWER_PLANT_S18
// Event 12 goes with a weapon kind other than 0. The exceptions are the mines in rows 29 and 30
// and row 126, which has no table.
const UnitSound kSounds22[] = {{12, 2715}, {13, 2716}, {14, 2717}, {0, 3192}};  // FGUN14 FGUN15 FGUN16
// Event 12 stands first, so its lookup returns 2718 at the first step, while event 8 has no entry
// and gives -1.
const UnitSound kSounds23[] = {{12, 2718}, {13, 2719}, {14, 2720}, {0, 3192}};  // FANTI14 FANTI15 FANTI16
// The ids 2721 to 2723 follow row 23's directly; event 13 gives 2722.
const UnitSound kSounds24[] = {{12, 2721}, {13, 2722}, {14, 2723}, {0, 3192}};  // FARTY14 FARTY15 FARTY16
// Row 25 has kFiresMissiles, unlike rows 22 to 24, but the same three events; event 12 gives 2724.
const UnitSound kSounds25[] = {{12, 2724}, {13, 2725}, {14, 2726}, {0, 3192}};  // FROCK14 FROCK15 FROCK16
// Row 26 has weapon kind 0 and so no entry for event 12, which gives -1 here although the four
// rows before it answer it.
const UnitSound kSounds26[] = {{13, 2727}, {14, 2728}, {0, 3192}};  // BLOCK15 BLOCK16
// Event 13 gives 2729 here and 2980 for row 80, the bridge of the other side.
const UnitSound kSounds27[] = {{13, 2729}, {14, 2730}, {0, 3192}};  // BRIDG15 BRIDG16
// Events 15 and 16 give 2734 and 2735, in a row that has kSwitchablePower like the other rows with
// these five events.
const UnitSound kSounds28[] = {{8, 2731}, {13, 2732}, {14, 2733}, {15, 2734}, {16, 2735}, {0, 3192}};  // MSTAT10 MSTAT15 MSTAT16 MSTAT17 MSTAT18
// One entry stands before the end mark: event 14 gives 2736, and event 13 gives -1.
const UnitSound kSounds29[] = {{14, 2736}, {0, 3192}};  // LMINE16
// Row 30 has weapon kind 1 but no entry for event 12, so a caller asking for it gets -1.
const UnitSound kSounds30[] = {{14, 2737}, {0, 3192}};  // CMINE16
// Rows 31 to 35 have no table. The ids here leave holes at 2741, 2743 and 2745, so an id cannot be
// found by counting up from the first.
const UnitSound kSounds36[] = {{1, 2740}, {3, 2742}, {5, 2744}, {8, 2746}, {13, 2747}, {14, 2748}, {0, 3192}};  // CONST1 CONST5 CONST7 CONST10 CONST15 CONST16
// The holes are at 2750, 2752 and 2754: event 3 gives 2751, not the 2750 that follows event 1's
// id.
const UnitSound kSounds37[] = {{1, 2749}, {3, 2751}, {5, 2753}, {12, 2755}, {13, 2756}, {14, 2757}, {0, 3192}};  // SCOUT1 SCOUT5 SCOUT7 SCOUT14 SCOUT15 SCOUT16
// The ids are unbroken here, 2758 to 2763, for the same six events that row 37 has.
const UnitSound kSounds38[] = {{1, 2758}, {3, 2759}, {5, 2760}, {12, 2761}, {13, 2762}, {14, 2763}, {0, 3192}};  // TANK1 TANK5 TANK7 TANK14 TANK15 TANK16
// Event 5 returns 2766 at the third step; events 2 and 4 fall between entries and give -1.
const UnitSound kSounds39[] = {{1, 2764}, {3, 2765}, {5, 2766}, {12, 2767}, {13, 2768}, {14, 2769}, {0, 3192}};  // ASGUN1 ASGUN5 ASGUN7 ASGUN14 ASGUN15 ASGUN16
// Event 12 gives 2773. Row 41 also has kFiresMissiles, but its table names a different id, 2779.
const UnitSound kSounds40[] = {{1, 2770}, {3, 2771}, {5, 2772}, {12, 2773}, {13, 2774}, {14, 2775}, {0, 3192}};  // RLNCH1 RLNCH5 RLNCH7 RLNCH14 RLNCH15 RLNCH16
// Six entries and the end mark. Without that mark the walk in soundFor would run on into whatever
// memory follows the array.
const UnitSound kSounds41[] = {{1, 2776}, {3, 2777}, {5, 2778}, {12, 2779}, {13, 2780}, {14, 2781}, {0, 3192}};  // MSLNC1 MSLNC5 MSLNC7 MSLNC14 MSLNC15 MSLNC16
// Event 14, here 2787, has an entry in every table of this file; event 13 is missing only from
// rows 29 and 30.
const UnitSound kSounds42[] = {{1, 2782}, {3, 2783}, {5, 2784}, {12, 2785}, {13, 2786}, {14, 2787}, {0, 3192}};  // MANTI1 MANTI5 MANTI7 MANTI14 MANTI15 MANTI16
// Weapon kind 0 means no event 12. Events 15 and 16 give 2793 and 2794; row 58 has the same seven
// events.
const UnitSound kSounds43[] = {{1, 2788}, {3, 2789}, {5, 2790}, {13, 2791}, {14, 2792}, {15, 2793}, {16, 2794}, {0, 3192}};  // MLAYER1 MLAYER5 MLAYER7 MLAYER15 MLAYER16 MLAYER17 MLAYER18
// Events 1, 3, 5, 13 and 14 are the smallest set of a mover that does not walk; event 15, which
// row 43 answers, gives -1.
const UnitSound kSounds44[] = {{1, 2795}, {3, 2796}, {5, 2797}, {13, 2798}, {14, 2799}, {0, 3192}};  // SCAN1 SCAN5 SCAN7 SCAN15 SCAN16
// The holes at 2801, 2803 and 2805 fall after events 1, 3 and 5, as they do in row 36, which has
// the same six events.
const UnitSound kSounds45[] = {{1, 2800}, {3, 2802}, {5, 2804}, {8, 2806}, {13, 2807}, {14, 2808}, {0, 3192}};  // ENGIN1 ENGIN5 ENGIN7 ENGIN10 ENGIN15 ENGIN16
// Event 8 gives 2812 although row 46 lacks kConstructorUnit, which rows 36 and 45 have; the ids
// have no holes.
const UnitSound kSounds46[] = {{1, 2809}, {3, 2810}, {5, 2811}, {8, 2812}, {13, 2813}, {14, 2814}, {0, 3192}};  // BULL1 BULL5 BULL7 BULL10 BULL15 BULL16
// Event 15 gives 2820 while event 16 has no entry. This is the one table that has 15 without 16,
// so code must not take them as a pair.
const UnitSound kSounds47[] = {{1, 2815}, {3, 2816}, {5, 2817}, {13, 2818}, {14, 2819}, {15, 2820}, {0, 3192}};  // REPAIR1 REPAIR5 REPAIR7 REPAIR15 REPAIR16 REPAIR17
// The ids 2822, 2824 and 2826 are left out; events 13 to 16 then take 2827 to 2830 without a
// break.
const UnitSound kSounds48[] = {{1, 2821}, {3, 2823}, {5, 2825}, {13, 2827}, {14, 2828}, {15, 2829}, {16, 2830}, {0, 3192}};  // APC1 APC5 APC7 APC15 APC16 APC17 APC18
// Rows with kWalkingUnit have event 3 but neither 1 nor 5, so event 1 gives -1 here.
const UnitSound kSounds49[] = {{3, 2831}, {12, 2832}, {13, 2833}, {14, 2834}, {0, 3192}};  // INFIL5 INFIL14 INFIL15 INFIL16
// Event 3 stands first and gives 2835 at once; the four events are those of row 49, which walks as
// well.
const UnitSound kSounds50[] = {{3, 2835}, {12, 2836}, {13, 2837}, {14, 2838}, {0, 3192}};  // INFAN5 INFAN14 INFAN15 INFAN16
// Row 51 has kElectronicUnit, unlike rows 49 and 50, but its events follow the walking bit like
// theirs: 3, 12, 13 and 14.
const UnitSound kSounds51[] = {{3, 2839}, {12, 2840}, {13, 2841}, {14, 2842}, {0, 3192}};  // ROBOSU5 ROBOSU14 ROBOSU15 ROBOSU16
// In this ship row events 1, 3 and 5 play the names ending in 2, 6 and 8, where a land row such as
// 38 has 1, 5 and 7. The event column decides, not the name.
const UnitSound kSounds52[] = {{1, 2843}, {3, 2844}, {5, 2845}, {12, 2846}, {13, 2847}, {14, 2848}, {0, 3192}};  // ESCRT2 ESCRT6 ESCRT8 ESCRT14 ESCRT15 ESCRT16
// The ids 2849 to 2854 run on from row 52 without a hole; event 3 gives 2850.
const UnitSound kSounds53[] = {{1, 2849}, {3, 2850}, {5, 2851}, {12, 2852}, {13, 2853}, {14, 2854}, {0, 3192}};  // CORVT2 CORVT6 CORVT8 CORVT14 CORVT15 CORVT16
// Event 12 returns 2858 at the fourth step; row 101, the other gunboat, gives 3100 for it.
const UnitSound kSounds54[] = {{1, 2855}, {3, 2856}, {5, 2857}, {12, 2858}, {13, 2859}, {14, 2860}, {0, 3192}};  // GUNBT2 GUNBT6 GUNBT8 GUNBT14 GUNBT15 GUNBT16
// Row 100 has the same six events; event 1 gives 2861 here and 3091 there.
const UnitSound kSounds55[] = {{1, 2861}, {3, 2862}, {5, 2863}, {12, 2864}, {13, 2865}, {14, 2866}, {0, 3192}};  // SUB2 SUB6 SUB8 SUB14 SUB15 SUB16
// Row 56 holds land units like rows 48 and 61 but lacks their events 15 and 16, so the storage
// kind does not decide those two.
const UnitSound kSounds56[] = {{1, 2867}, {3, 2868}, {5, 2869}, {13, 2870}, {14, 2871}, {0, 3192}};  // STRANS2 STRANS6 STRANS8 STRANS15 STRANS16
// Events 5 and 12 have neighbouring ids, 2874 and 2875, although the events lie seven apart; an id
// cannot be computed from its event.
const UnitSound kSounds57[] = {{1, 2872}, {3, 2873}, {5, 2874}, {12, 2875}, {13, 2876}, {14, 2877}, {0, 3192}};  // MSLCR2 MSLCR6 MSLCR8 MSLCR14 MSLCR15 MSLCR16
// The seven events are those of row 43 in the same order; event 16 gives 2884, the last id before
// row 59 begins.
const UnitSound kSounds58[] = {{1, 2878}, {3, 2879}, {5, 2880}, {13, 2881}, {14, 2882}, {15, 2883}, {16, 2884}, {0, 3192}};  // SMINE2 SMINE6 SMINE8 SMINE15 SMINE16 SMINE17 SMINE18
// Events 17 and 18 belong to the rows whose flags2 has kFlyingImages; here they give 2891 and
// 2892.
const UnitSound kSounds59[] = {{1, 2885}, {3, 2886}, {5, 2887}, {12, 2888}, {13, 2889}, {14, 2890}, {17, 2891}, {18, 2892}, {0, 3192}};  // FIGHT1 FIGHT5 FIGHT7 FIGHT14 FIGHT15 FIGHT16 FIGHT19 FIGHT20
// Eight events stand before the end mark, so a lookup of event 18 passes seven entries and returns
// 2900.
const UnitSound kSounds60[] = {{1, 2893}, {3, 2894}, {5, 2895}, {12, 2896}, {13, 2897}, {14, 2898}, {17, 2899}, {18, 2900}, {0, 3192}};  // ATACK1 ATACK5 ATACK7 ATACK14 ATACK15 ATACK16 ATACK19 ATACK20
// Nine events, the longest set, which row 106 shares: no 12, as the weapon kind is 0, but 15 and
// 16 as well as 17 and 18.
const UnitSound kSounds61[] = {{1, 2901}, {3, 2902}, {5, 2903}, {13, 2904}, {14, 2905}, {15, 2906}, {16, 2907}, {17, 2908}, {18, 2909}, {0, 3192}};  // ATRANS1 ATRANS5 ATRANS7 ATRANS15 ATRANS16 ATRANS17 ATRANS18 ATRANS19 ATRANS20
// Row 62 flies but has no weapon and no events 15 or 16, so 17 follows 14 directly, with 2915
// after 2914.
const UnitSound kSounds62[] = {{1, 2910}, {3, 2911}, {5, 2912}, {13, 2913}, {14, 2914}, {17, 2915}, {18, 2916}, {0, 3192}};  // AWAC1 AWAC5 AWAC7 AWAC15 AWAC16 AWAC19 AWAC20
// Row 63 has the events of row 0, the other radar: 1, 13 and 14. Event 1 gives 2917 here and 2665
// there.
const UnitSound kSounds63[] = {{1, 2917}, {13, 2918}, {14, 2919}, {0, 3192}};  // ALNRAD13 ALNRAD15 ALNRAD16
// This is the first alien row with kSwitchablePower, and it has the five events 8, 13, 14, 15 and
// 16; event 8 gives 2920.
const UnitSound kSounds64[] = {{8, 2920}, {13, 2921}, {14, 2922}, {15, 2923}, {16, 2924}, {0, 3192}};  // ALNMIN10 ALNMIN15 ALNMIN16 ALNMIN17 ALNMIN18
// Row 65 agrees with row 15 in its events, not in its ids: event 15 gives 2928 here and 2686
// there.
const UnitSound kSounds65[] = {{8, 2925}, {13, 2926}, {14, 2927}, {15, 2928}, {16, 2929}, {0, 3192}};  // ALNLVP10 ALNLVP15 ALNLVP16 ALNLVP17 ALNLVP18
// The ids 2930 to 2934 stand in event order, so event 16 gives 2934, and row 67 goes on at 2935.
const UnitSound kSounds66[] = {{8, 2930}, {13, 2931}, {14, 2932}, {15, 2933}, {16, 2934}, {0, 3192}};  // ALNHVP10 ALNHVP15 ALNHVP16 ALNHVP17 ALNHVP18
// Event 13 gives 2936; events 9 to 12 fall between the first two entries and give -1.
const UnitSound kSounds67[] = {{8, 2935}, {13, 2936}, {14, 2937}, {15, 2938}, {16, 2939}, {0, 3192}};  // ALNAIR10 ALNAIR15 ALNAIR16 ALNAIR17 ALNAIR18
// Row 68 lacks kRequiresSlab, which rows 65 to 67 have, and the events are the same; event 14
// gives 2942.
const UnitSound kSounds68[] = {{8, 2940}, {13, 2941}, {14, 2942}, {15, 2943}, {16, 2944}, {0, 3192}};  // ALNSEA10 ALNSEA15 ALNSEA16 ALNSEA17 ALNSEA18
// Rows 64 to 69 all have the same five events, each in an array of its own; event 8 gives 2945
// here.
const UnitSound kSounds69[] = {{8, 2945}, {13, 2946}, {14, 2947}, {15, 2948}, {16, 2949}, {0, 3192}};  // ALNGOL10 ALNGOL15 ALNGOL16 ALNGOL17 ALNGOL18
// Row 70 has no kSwitchablePower, its flags2 being 0x6, and no events 8, 15 or 16; only 13 and 14
// remain.
const UnitSound kSounds70[] = {{13, 2950}, {14, 2951}, {0, 3192}};  // ALNDEP15 ALNDEP16
// Event 13 gives 2952 and event 14 gives 2953; row 3, the other aircraft store, answers the same
// two.
const UnitSound kSounds71[] = {{13, 2952}, {14, 2953}, {0, 3192}};  // ALNHAN15 ALNHAN16
// Rows 70 to 72 are alike in their events but share no array, so a change meant for all three has
// to be made three times.
const UnitSound kSounds72[] = {{13, 2954}, {14, 2955}, {0, 3192}};  // ALNDOC15 ALNDOC16
// Row 73 has kSwitchablePower again, flags2 being 0x206, and the five events with it; event 15
// gives 2959.
const UnitSound kSounds73[] = {{8, 2956}, {13, 2957}, {14, 2958}, {15, 2959}, {16, 2960}, {0, 3192}};  // ALNRSR10 ALNRSR15 ALNRSR16 ALNRSR17 ALNRSR18
// Event 14 gives 2962. The ids that come next, 2963 to 2965, belong to row 76 and not to row 75.
const UnitSound kSounds74[] = {{13, 2961}, {14, 2962}, {0, 3192}};  // ALNSTO15 ALNSTO16
// These ids start at 2966, above those of row 76, so the order of ids is not the order of types
// here.
const UnitSound kSounds75[] = {{8, 2966}, {13, 2967}, {14, 2968}, {15, 2969}, {16, 2970}, {0, 3192}};  // KRYLLAX_POWER_PLANT_S10 KRYLLAX_POWER_PLANT_S15 KRYLLAX_POWER_PLANT_S16 KRYLLAX_POWER_PLANT_S17 KRYLLAX_POWER_PLANT_S18
// The ids 2963 to 2965 lie below row 75's. A lookup starts from the row's own pointer, so this has
// no effect on the result.
const UnitSound kSounds76[] = {{12, 2963}, {13, 2964}, {14, 2965}, {0, 3192}};  // ALNEWT14 ALNEWT15 ALNEWT16
// The ids go on at 2971, after row 75's last, 2970; that first id is for event 12, as row 77 is
// armed.
const UnitSound kSounds77[] = {{12, 2971}, {13, 2972}, {14, 2973}, {0, 3192}};  // ALNGNT14 ALNGNT15 ALNGNT16
// Row 78 has weapon kind 3 where row 77 has 1, and the same three events: the set depends on
// having a weapon, not on its kind.
const UnitSound kSounds78[] = {{12, 2974}, {13, 2975}, {14, 2976}, {0, 3192}};  // ALNMSS14 ALNMSS15 ALNMSS16
// Event 14 gives 2979; events 1, 3 and 5 give -1, as they do for the other fixed rows 76 to 78.
const UnitSound kSounds79[] = {{12, 2977}, {13, 2978}, {14, 2979}, {0, 3192}};  // ALNANT14 ALNANT15 ALNANT16
// Two entries and the end mark: event 12 matches neither and gives -1, in keeping with the row's
// weapon kind 0.
const UnitSound kSounds80[] = {{13, 2980}, {14, 2981}, {0, 3192}};  // ALNBRI15 ALNBRI16
// Row 81 has the events of row 19, the other platform; event 14 gives 2983 here and 2704 there.
const UnitSound kSounds81[] = {{13, 2982}, {14, 2983}, {0, 3192}};  // ALNPLT15 ALNPLT16
// Row 82 has the events of row 26; event 13 gives 2984 here and 2727 there.
const UnitSound kSounds82[] = {{13, 2984}, {14, 2985}, {0, 3192}};  // ALNBLO15 ALNBLO16
// The ids 2988 to 2991 that would follow are named by no table in this file; row 84 starts at
// 2992.
const UnitSound kSounds83[] = {{13, 2986}, {14, 2987}, {0, 3192}};  // ALNROA15 ALNROA16
// Row 84 has weapon kind 0, so its events are 1, 3, 5, 13 and 14 without 12, as in row 44.
const UnitSound kSounds84[] = {{1, 2992}, {3, 2993}, {5, 2994}, {13, 2995}, {14, 2996}, {0, 3192}};  // ALNCDU1 ALNCDU5 ALNCDU7 ALNCDU15 ALNCDU16
// The holes at 2998, 3000 and 3002 fall after events 1, 3 and 5, the same places as in row 37.
const UnitSound kSounds85[] = {{1, 2997}, {3, 2999}, {5, 3001}, {12, 3003}, {13, 3004}, {14, 3005}, {0, 3192}};  // ALNSCO1 ALNSCO5 ALNSCO7 ALNSCO14 ALNSCO15 ALNSCO16
// Event 5 gives 3010 and event 8 gives 3012; the ids 3007, 3009 and 3011 have no entry.
const UnitSound kSounds86[] = {{1, 3006}, {3, 3008}, {5, 3010}, {8, 3012}, {13, 3013}, {14, 3014}, {0, 3192}};  // ALNCNS1 ALNCNS5 ALNCNS7 ALNCNS10 ALNCNS15 ALNCNS16
// Counting on from event 1's 3015 would give the wrong sound for event 3, which is 3017; the holes
// again follow events 1, 3 and 5.
const UnitSound kSounds87[] = {{1, 3015}, {3, 3017}, {5, 3019}, {8, 3021}, {13, 3022}, {14, 3023}, {0, 3192}};  // ALNENG1 ALNENG5 ALNENG7 ALNENG10 ALNENG15 ALNENG16
// From this table on the ids within each table are unbroken, here 3024 to 3029.
const UnitSound kSounds88[] = {{1, 3024}, {3, 3025}, {5, 3026}, {12, 3027}, {13, 3028}, {14, 3029}, {0, 3192}};  // ALNMAN1 ALNMAN5 ALNMAN7 ALNMAN14 ALNMAN15 ALNMAN16
// Event 8 gives 3033 although row 89 lacks kConstructorUnit, which matches row 46.
const UnitSound kSounds89[] = {{1, 3030}, {3, 3031}, {5, 3032}, {8, 3033}, {13, 3034}, {14, 3035}, {0, 3192}};  // ALNDOZ1 ALNDOZ5 ALNDOZ7 ALNDOZ10 ALNDOZ15 ALNDOZ16
// Row 90 differs from row 89 in one event: it has no 8, so asking for it gives -1.
const UnitSound kSounds90[] = {{1, 3036}, {3, 3037}, {5, 3038}, {13, 3039}, {14, 3040}, {0, 3192}};  // ALNSCA1 ALNSCA5 ALNSCA7 ALNSCA15 ALNSCA16
// Row 91 has kElectricKills, which adds no event; event 12 gives 3044 as for other armed movers.
const UnitSound kSounds91[] = {{1, 3041}, {3, 3042}, {5, 3043}, {12, 3044}, {13, 3045}, {14, 3046}, {0, 3192}};  // ALNTAN1 ALNTAN5 ALNTAN7 ALNTAN14 ALNTAN15 ALNTAN16
// Event 13 gives 3051 after four entries that do not match.
const UnitSound kSounds92[] = {{1, 3047}, {3, 3048}, {5, 3049}, {12, 3050}, {13, 3051}, {14, 3052}, {0, 3192}};  // ALNASG1 ALNASG5 ALNASG7 ALNASG14 ALNASG15 ALNASG16
// Weapon kind 2 brings event 12 just as kind 1 does; it gives 3056.
const UnitSound kSounds93[] = {{1, 3053}, {3, 3054}, {5, 3055}, {12, 3056}, {13, 3057}, {14, 3058}, {0, 3192}};  // ALNRCK1 ALNRCK5 ALNRCK7 ALNRCK14 ALNRCK15 ALNRCK16
// Row 94 has weapon kind 3 like row 78, but it moves, so events 1, 3 and 5 come before event 12
// with its 3062.
const UnitSound kSounds94[] = {{1, 3059}, {3, 3060}, {5, 3061}, {12, 3062}, {13, 3063}, {14, 3064}, {0, 3192}};  // ALNMCW1 ALNMCW5 ALNMCW7 ALNMCW14 ALNMCW15 ALNMCW16
// Row 95 is the only one with weapon kind 4; event 12 gives 3068.
const UnitSound kSounds95[] = {{1, 3065}, {3, 3066}, {5, 3067}, {12, 3068}, {13, 3069}, {14, 3070}, {0, 3192}};  // ALNINC1 ALNINC5 ALNINC7 ALNINC14 ALNINC15 ALNINC16
// Row 96 has the walking bit, so of events 1, 3 and 5 it answers only 3, with 3071.
const UnitSound kSounds96[] = {{3, 3071}, {12, 3072}, {13, 3073}, {14, 3074}, {0, 3192}};  // ALNIN5 ALNIN14 ALNIN15 ALNIN16
// Event 5 gives -1 here, while row 95, which does not walk, gives 3067 for it.
const UnitSound kSounds97[] = {{3, 3075}, {12, 3076}, {13, 3077}, {14, 3078}, {0, 3192}};  // ALNINF5 ALNINF14 ALNINF15 ALNINF16
// The names follow the pattern of row 52: event 3 gives 3080, whose name ends in 6.
const UnitSound kSounds98[] = {{1, 3079}, {3, 3080}, {5, 3081}, {12, 3082}, {13, 3083}, {14, 3084}, {0, 3192}};  // ALNESC2 ALNESC6 ALNESC8 ALNESC14 ALNESC15 ALNESC16
// Event 14 gives 3090; row 53 has the same events and gives 2854.
const UnitSound kSounds99[] = {{1, 3085}, {3, 3086}, {5, 3087}, {12, 3088}, {13, 3089}, {14, 3090}, {0, 3192}};  // ALNCOR2 ALNCOR6 ALNCOR8 ALNCOR14 ALNCOR15 ALNCOR16
// Event 5 gives 3093. The walk stops at the first match, so if an event were listed twice the
// later entry would not be found.
const UnitSound kSounds100[] = {{1, 3091}, {3, 3092}, {5, 3093}, {12, 3094}, {13, 3095}, {14, 3096}, {0, 3192}};  // ALNSUB2 ALNSUB6 ALNSUB8 ALNSUB14 ALNSUB15 ALNSUB16
// Row 101 has kRegeneratingUnit, which adds no event: the six are those of row 54.
const UnitSound kSounds101[] = {{1, 3097}, {3, 3098}, {5, 3099}, {12, 3100}, {13, 3101}, {14, 3102}, {0, 3192}};  // ALNGUN2 ALNGUN6 ALNGUN8 ALNGUN14 ALNGUN15 ALNGUN16
// Row 102 has weapon kind 3; event 1 gives 3103 and event 12 gives 3106.
const UnitSound kSounds102[] = {{1, 3103}, {3, 3104}, {5, 3105}, {12, 3106}, {13, 3107}, {14, 3108}, {0, 3192}};  // ALNMCR2 ALNMCR6 ALNMCR8 ALNMCR14 ALNMCR15 ALNMCR16
// The five events are those of row 56, without 15 and 16; event 14 gives 3113, and row 104 starts
// at 3114.
const UnitSound kSounds103[] = {{1, 3109}, {3, 3110}, {5, 3111}, {13, 3112}, {14, 3113}, {0, 3192}};  // ALNSTR2 ALNSTR6 ALNSTR8 ALNSTR15 ALNSTR16
// Row 104 has the eight events of row 59; events 17 and 18 give 3120 and 3121.
const UnitSound kSounds104[] = {{1, 3114}, {3, 3115}, {5, 3116}, {12, 3117}, {13, 3118}, {14, 3119}, {17, 3120}, {18, 3121}, {0, 3192}};  // ALNFIT1 ALNFIT5 ALNFIT7 ALNFIT14 ALNFIT15 ALNFIT16 ALNFIT19 ALNFIT20
// The ids end at 3129, and the next one, 3130, belongs to row 107 rather than to row 106.
const UnitSound kSounds105[] = {{1, 3122}, {3, 3123}, {5, 3124}, {12, 3125}, {13, 3126}, {14, 3127}, {17, 3128}, {18, 3129}, {0, 3192}};  // ALNGAP1 ALNGAP5 ALNGAP7 ALNGAP14 ALNGAP15 ALNGAP16 ALNGAP19 ALNGAP20
// The ids 3137 to 3145 lie above those of row 107; events 15 and 16 give 3142 and 3143.
const UnitSound kSounds106[] = {{1, 3137}, {3, 3138}, {5, 3139}, {13, 3140}, {14, 3141}, {15, 3142}, {16, 3143}, {17, 3144}, {18, 3145}, {0, 3192}};  // ALNATR1 ALNATR5 ALNATR7 ALNATR15 ALNATR16 ALNATR17 ALNATR18 ALNATR19 ALNATR20
// Row 107 takes the lower ids, 3130 to 3136. The number in the array's name matches the row it
// serves; the id order does not.
const UnitSound kSounds107[] = {{1, 3130}, {3, 3131}, {5, 3132}, {13, 3133}, {14, 3134}, {17, 3135}, {18, 3136}, {0, 3192}};  // ALNAWA1 ALNAWA5 ALNAWA7 ALNAWA15 ALNAWA16 ALNAWA19 ALNAWA20
// Row 108 moves on water, yet its event 1 plays a name ending in 1, as in land rows, so the naming
// of ship sounds is no rule to rely on.
const UnitSound kSounds108[] = {{1, 3146}, {3, 3147}, {5, 3148}, {12, 3149}, {13, 3150}, {14, 3151}, {0, 3192}};  // CNDJUG1 CNDJUG5 CNDJUG7 CNDJUG14 CNDJUG15 CNDJUG16
// Event 12 gives 3155 here; row 38, the ordinary tank, gives 2761.
const UnitSound kSounds109[] = {{1, 3152}, {3, 3153}, {5, 3154}, {12, 3155}, {13, 3156}, {14, 3157}, {0, 3192}};  // CNDTAN1 CNDTAN5 CNDTAN7 CNDTAN14 CNDTAN15 CNDTAN16
// Six events take 3158 to 3163; event 8, between 5 and 12, has no entry and gives -1.
const UnitSound kSounds110[] = {{1, 3158}, {3, 3159}, {5, 3160}, {12, 3161}, {13, 3162}, {14, 3163}, {0, 3192}};  // CNDASG1 CNDASG5 CNDASG7 CNDASG14 CNDASG15 CNDASG16
// Row 111 has kFlyingImages, so events 17 and 18 join the six of rows 108 to 110, with 3170 and
// 3171.
const UnitSound kSounds111[] = {{1, 3164}, {3, 3165}, {5, 3166}, {12, 3167}, {13, 3168}, {14, 3169}, {17, 3170}, {18, 3171}, {0, 3192}};  // CNDATK1 CNDATK5 CNDATK7 CNDATK14 CNDATK15 CNDATK16 CNDATK19 CNDATK20
// Rows 112 to 135 have no table, so the ids pass straight from row 111's 3171 to 3172.
const UnitSound kSounds136[] = {{13, 3172}, {14, 3173}, {0, 3192}};  // TREES15 TREES16
// Row 137 walks and has no weapon, which leaves events 3, 13 and 14, with neither 1 nor 12.
const UnitSound kSounds137[] = {{3, 3174}, {13, 3175}, {14, 3176}, {0, 3192}};  // ALNEEN5 ALNEEN15 ALNEEN16
// Event 3 gives 3177; the three events are those of row 137, each with an id of its own.
const UnitSound kSounds138[] = {{3, 3177}, {13, 3178}, {14, 3179}, {0, 3192}};  // ALNBEE5 ALNBEE15 ALNBEE16
// Weapon kind 1 adds event 12, here 3181, to the three events of rows 137 and 138.
const UnitSound kSounds139[] = {{3, 3180}, {12, 3181}, {13, 3182}, {14, 3183}, {0, 3192}};  // ALNKNB5 ALNKNB14 ALNKNB15 ALNKNB16
// Row 140 moves on water but has the walking bit, and its events follow that bit: 3, 12, 13 and
// 14.
const UnitSound kSounds140[] = {{3, 3184}, {12, 3185}, {13, 3186}, {14, 3187}, {0, 3192}};  // ALNHSL5 ALNHSL14 ALNHSL15 ALNHSL16
// Its last real id, 3191, is one below the 3192 of the end marks. A new sound must go in before
// the end mark, under an event other than 0.
const UnitSound kSounds141[] = {{3, 3188}, {12, 3189}, {13, 3190}, {14, 3191}, {0, 3192}};  // ALNSDL5 ALNSDL14 ALNSDL15 ALNSDL16

/** The 19 template values of one row, in the order UnitType::set takes them. */
struct UnitTypeRow {
    // The bits are written as plain numbers: 0x07810200 in row 0 is kRequiresSlab, kStandalone,
    // kSelectable, kElectronicUnit, kUpgradeable and kStationary.
    uint32_t flags, flags2, voiceClass;
    // An id of -1 means that the row has no such resource. The images id equals the row number in
    // each row, while a shadow or an effect set may be absent, as both are in row 7.
    int32_t imagesId, shadowId, effectId, animationId;
    // Null and kDamageNone differ: null is for types that never show damage, kDamageNone puts the
    // overlay at offset (0, 0).
    const int8_t* damage;
    // These may be shared or absent: rows 5 and 6 both use portrait 3624 with icons of their own,
    // and row 7 has -1 for both.
    int32_t portraitId, iconId;
    // The row borrows a static array that lives as long as the program, so the pointer copied into
    // the templates stays valid.
    const UnitSound* sounds;
    // The value 255 fills the byte and lets a type stand anywhere; a larger constant in a row
    // would not compile.
    uint8_t terrain;
    // Storage tells what a row's stock counts: 3, 5 and 4 in rows 2, 3 and 4 are land units,
    // aircraft and ships. The number 2 is not a StorageKind.
    int32_t weapon, storage;
    // The letter is turned into a NameGender by UnitType::set; the rows use 'N' and 'M'.
    char gender;
    // The clan keys are built from this text and compared exactly, so a change of spelling or of a
    // capital letter changes the key.
    const char* singular;
    // Empty in rows such as the explosions, which have no plural.
    const char* plural;
    // Only the pointer is passed on, which works because the texts are literals that last for the
    // whole run.
    const char* description;
    // Rows 1, 15, 28 and 36 have a hint; the others hold an empty string, not null.
    const char* hint;
};

// A row's place in the array is its type number, so a row can't be moved or inserted without
// changing the types after it. Too many rows would not compile, but a missing one would leave
// zeros at the end, with image id 0 instead of -1. The values are constants, so the table is
// complete before any static initialiser runs; the one in another source file that calls
// InitUnitTypeTable depends on this. A value computed at run time could be read there before it
// was set.
const UnitTypeRow kUnitTypeRows[kUnitTypeCount] = {
    // 0 Radar Station
    {0x07810200, 0x0, 0x0, 0, 143, -1, 1759, kDamageNone, 3516, 1947, kSounds0, 1, 0, 0, 'N',
     "Radar Station", "Radar Stations",
     "Scans a wide area around the base for enemy units. Needs power to run.",
     ""},
    // 1 Storage Unit
    {0x07810200, 0x0, 0x0, 1, 144, -1, 1754, kDamageStorageUnit, 3517, 1948, kSounds1, 1, 0, 1, 'N',
     "Storage Unit", "Storage Units",
     "Stores raw material for the base. Connected buildings draw on the stock of every storage building they are joined to.",
     "Connect storage units to mines and factories so that material flows between them."},
    // 2 Depot
    {0x05810210, 0x200, 0x0, 2, 145, -1, 1817, kDamageDepot, 3518, 1949, kSounds2, 1, 0, 3, 'N',
     "Depot", "Depots",
     "Repairs, reloads and upgrades land units parked inside it. Units are stored here until they are activated again.",
     ""},
    // 3 Hangar
    {0x05810210, 0x200, 0x0, 3, 146, -1, 1817, kDamageHangar, 3519, 1950, kSounds3, 1, 0, 5, 'N',
     "Hangar", "Hangars",
     "Repairs, reloads and upgrades aircraft landed inside it. Aircraft wait here safely until they are sent out.",
     ""},
    // 4 Dock
    {0x01810210, 0x200, 0x0, 4, 147, -1, 1817, kDamageNone, 3520, 1951, kSounds4, 2, 0, 4, 'N',
     "Dock", "Docks",
     "Repairs, reloads and upgrades ships moored inside it. Must be built on water next to the shore.",
     ""},
    // 5 Large Rubble 1
    {0x00020210, 0x0, 0x0, 5, 148, -1, 1789, nullptr, 3624, 1952, nullptr, 1, 0, 0, 'N',
     "Large Rubble 1", "",
     "The wreck of a large building. A bulldozer can clear it and recover material.",
     ""},
    // 6 Small Rubble1
    {0x00020200, 0x0, 0x0, 6, 149, -1, 1790, nullptr, 3624, 1953, nullptr, 1, 0, 0, 'N',
     "Small Rubble1", "",
     "The wreck of a small building or vehicle. A bulldozer can clear it and recover material.",
     ""},
    // 7 Large tape
    {0x01020210, 0x0, 0x0, 7, -1, -1, 1789, nullptr, -1, -1, nullptr, 7, 0, 0, 'N',
     "Large tape", "",
     "",
     ""},
    // 8 Small tape
    {0x01020200, 0x0, 0x0, 8, -1, -1, 1789, nullptr, -1, -1, nullptr, 7, 0, 0, 'N',
     "Small tape", "",
     "",
     ""},
    // 9 Large Slab
    {0x00020210, 0x0, 0x0, 9, 150, -1, 1791, nullptr, -1, -1, nullptr, 1, 0, 0, 'N',
     "Large Slab", "",
     "A prepared foundation for a large building.",
     ""},
    // 10 Small Slab
    {0x00020200, 0x0, 0x0, 10, 152, -1, 1754, nullptr, -1, -1, nullptr, 1, 0, 0, 'N',
     "Small Slab", "",
     "A prepared foundation for a small building.",
     ""},
    // 11 Large cones
    {0x00020210, 0x0, 0x0, 11, -1, -1, 1754, nullptr, -1, -1, nullptr, 1, 0, 0, 'N',
     "Large cones", "",
     "",
     ""},
    // 12 Small cones
    {0x00020200, 0x0, 0x0, 12, -1, -1, 1754, nullptr, -1, -1, nullptr, 1, 0, 0, 'N',
     "Small cones", "",
     "",
     ""},
    // 13 Road
    {0x01020200, 0x0, 0x0, 13, 154, -1, 1754, nullptr, 3521, 1954, kSounds13, 1, 0, 0, 'N',
     "Road", "Roads",
     "Lets land units move quickly across rough ground. Roads are cheap and fast to lay.",
     ""},
    // 14 Shipyard
    {0x01C10210, 0x200, 0x0, 14, 155, -1, 1817, kDamageShipyard, 3522, 1955, kSounds14, 2, 0, 0, 'N',
     "Shipyard", "Shipyards",
     "Builds ships of every class. Must be built on water next to the shore and needs power and material.",
     ""},
    // 15 Light Units Plant
    {0x05C10210, 0x200, 0x0, 15, 156, -1, 1817, kDamageLightUnitsPlant, 3523, 1956, kSounds15, 1, 0, 0, 'N',
     "Light Units Plant", "Light Units Plants",
     "Builds the lighter land units: scouts, constructors, engineers and other support vehicles.",
     "Build constructors and engineers first: they build the rest of your base."},
    // 16 Heavy Units Plant
    {0x05C10210, 0x200, 0x0, 16, 157, -1, 1817, kDamageHeavyUnitsPlant, 3524, 1957, kSounds16, 1, 0, 0, 'N',
     "Heavy Units Plant", "Heavy Units Plants",
     "Builds the heavy land units: tanks, assault guns, rocket launchers and missile crawlers.",
     ""},
    // 17 Air Units Plant
    {0x05C10210, 0x200, 0x0, 17, 158, -1, 1817, kDamageAirUnitsPlant, 3525, 1958, kSounds17, 1, 0, 0, 'N',
     "Air Units Plant", "Air Units Plants",
     "Builds aircraft: fighters, ground attack planes, air transports and AWACS.",
     ""},
    // 18 Research Center
    {0x05810210, 0x200, 0x0, 18, 159, -1, 1817, kDamageResearchCenter, 3526, 1959, kSounds18, 1, 0, 0, 'N',
     "Research Center", "Research Centers",
     "Researches improvements to one attribute of every unit. More research centers on a topic finish it sooner.",
     ""},
    // 19 Water Platform
    {0x01030200, 0x0, 0x0, 19, 160, -1, 1754, nullptr, 3527, 1960, kSounds19, 6, 0, 0, 'N',
     "Water Platform", "Water Platforms",
     "A platform on open water that other buildings can stand on, typically a mining station over an offshore deposit.",
     ""},
    // 20 Gold Mining Station
    {0x05810210, 0x200, 0x0, 20, 161, -1, 1817, kDamageGoldMiningStation, 3528, 1961, kSounds20, 1, 0, 0, 'N',
     "Gold Mining Station", "Gold Mining Stations",
     "Mines gold from a deposit under it. Gold pays for upgrades and purchases.",
     ""},
    // 21 Power Plant
    {0x05810200, 0x200, 0x0, 21, 162, -1, 1817, kDamageNone, 3529, 1962, kSounds21, 1, 0, 0, 'N',
     "Power Plant", "Power Plants",
     "Produces the power that factories, mines and research centers need to run.",
     ""},
    // 22 Gun Turret
    {0x17990200, 0x0, 0x0, 22, 163, -1, 1762, kDamageNone, 3530, 1963, kSounds22, 1, 1, 0, 'N',
     "Gun Turret", "Gun Turrets",
     "A fixed gun emplacement with a good range against land and sea targets.",
     ""},
    // 23 Anti-Aircraft Turret
    {0x17890200, 0x0, 0x0, 23, 164, -1, 1761, kDamageNone, 3531, 1964, kSounds23, 1, 1, 0, 'N',
     "Anti-Aircraft Turret", "Anti-Aircraft Turrets",
     "A fixed battery that shoots down aircraft passing near the base.",
     ""},
    // 24 Artillery Turret
    {0x17990200, 0x0, 0x0, 24, 165, -1, 1762, kDamageNone, 3532, 1965, kSounds24, 1, 1, 0, 'N',
     "Artillery Turret", "Artillery Turrets",
     "A long-range gun emplacement that shells targets well beyond its line of sight.",
     ""},
    // 25 Missile Turret
    {0x17A90200, 0x0, 0x0, 25, 166, -1, 1834, kDamageNone, 3533, 1966, kSounds25, 1, 1, 0, 'N',
     "Missile Turret", "Missile Turrets",
     "A fixed launcher whose missiles hit land and sea targets at great range.",
     ""},
    // 26 Defensive Block
    {0x03010200, 0x0, 0x0, 26, 167, -1, 1754, nullptr, 3534, 1967, kSounds26, 1, 0, 0, 'N',
     "Defensive Block", "Defensive Blocks",
     "A heavy block that keeps enemy vehicles out of a gap in the base's defences.",
     ""},
    // 27 Bridge
    {0x01030200, 0x0, 0x0, 27, 168, -1, 1797, nullptr, 3535, 1968, kSounds27, 6, 0, 0, 'N',
     "Bridge", "Bridges",
     "Carries land units across a narrow stretch of water while ships can still pass underneath.",
     ""},
    // 28 Mining Station
    {0x05810210, 0x200, 0x0, 28, 169, -1, 1817, kDamageMiningStation, 3536, 1969, kSounds28, 1, 0, 1, 'N',
     "Mining Station", "Mining Stations",
     "Mines raw material from the deposits under it and stores some of it.",
     "Place mining stations over deposits found by surveying; connect them to power."},
    // 29 Land Mine
    {0x11030200, 0x0, 0x0, 29, 170, -1, 1754, nullptr, 3537, 1970, kSounds29, 1, 1, 0, 'N',
     "Land Mine", "Land Mines",
     "Hidden explosive that damages the first enemy land unit to cross it.",
     ""},
    // 30 Sea Mine
    {0x11030200, 0x0, 0x0, 30, -1, -1, 1754, nullptr, 3538, 1971, kSounds30, 2, 1, 0, 'N',
     "Sea Mine", "Sea Mines",
     "Hidden explosive that damages the first enemy ship to cross it.",
     ""},
    // 31 explosion
    {0x00000202, 0x0, 0x0, 31, -1, -1, 1768, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "explosion", "",
     "",
     ""},
    // 32 explosion
    {0x00000202, 0x0, 0x0, 32, -1, -1, 1770, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "explosion", "",
     "",
     ""},
    // 33 explosion
    {0x00000202, 0x0, 0x0, 33, -1, -1, 1769, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "explosion", "",
     "",
     ""},
    // 34 explosion
    {0x00000202, 0x0, 0x0, 34, -1, -1, 1771, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "explosion", "",
     "",
     ""},
    // 35 explosion
    {0x00000202, 0x0, 0x0, 35, -1, -1, 1767, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "explosion", "",
     "",
     ""},
    // 36 Constructor
    {0x11C10180, 0x0, 0xC00200, 36, 172, -1, 1818, kDamageNone, 3539, 1972, kSounds36, 23, 0, 0, 'N',
     "Constructor", "Constructors",
     "Builds the base's buildings. It can cross land and shallow water.",
     "Choose the site with care: a large building covers four squares."},
    // 37 Scout
    {0x11990180, 0x0, 0x9A0100, 37, 173, -1, 1758, kDamageNone, 3540, 1973, kSounds37, 23, 1, 0, 'N',
     "Scout", "Scouts",
     "A fast, lightly armed vehicle with a wide view. Good for exploring and spotting.",
     ""},
    // 38 Tank
    {0x19990100, 0x0, 0x880100, 38, 174, -1, 1763, kDamageNone, 3541, 1974, kSounds38, 17, 1, 0, 'M',
     "Tank", "Tanks",
     "The main battle tank: well armoured with a strong gun.",
     ""},
    // 39 Assault Gun
    {0x11990100, 0x0, 0x880100, 39, 175, -1, 1826, kDamageNone, 3542, 1975, kSounds39, 17, 1, 0, 'M',
     "Assault Gun", "Assault Guns",
     "A heavy gun on tracks that shells targets at long range but cannot fire after moving.",
     ""},
    // 40 Rocket Launcher
    {0x11A90100, 0x0, 0x8C0100, 40, 176, -1, 1815, kDamageNone, 3543, 1976, kSounds40, 17, 1, 0, 'M',
     "Rocket Launcher", "Rocket Launchers",
     "Fires salvoes of rockets at targets beyond its own sight.",
     ""},
    // 41 Missile Crawler
    {0x11A90100, 0x0, 0x8C0100, 41, 177, -1, 1834, kDamageNone, 3544, 1977, kSounds41, 17, 1, 0, 'M',
     "Missile Crawler", "Missile Crawlers",
     "A slow launcher of long-range missiles against land and sea targets.",
     ""},
    // 42 Mobile Anti-Aircraft
    {0x19890100, 0x0, 0x880100, 42, 178, -1, 1766, kDamageNone, 3545, 1978, kSounds42, 17, 1, 0, 'M',
     "Mobile Anti-Aircraft", "Mobile Anti-Aircraft",
     "Protects ground forces from air attack.",
     ""},
    // 43 Minelayer
    {0x11810100, 0x0, 0x800200, 43, 179, -1, 1757, kDamageNone, 3546, 1979, kSounds43, 17, 0, 0, 'M',
     "Minelayer", "Minelayers",
     "Lays and lifts land mines.",
     ""},
    // 44 Scanner
    {0x31810100, 0x0, 0x820200, 44, 180, -1, 1805, kDamageNone, 3547, 1980, kSounds44, 17, 0, 0, 'M',
     "Scanner", "Scanners",
     "Carries a wide-area scanner that uncovers hidden units around it.",
     ""},
    // 45 Engineer
    {0x11C10180, 0x0, 0xC00200, 45, 181, -1, 1816, kDamageNone, 3548, 1981, kSounds45, 23, 0, 0, 'N',
     "Engineer", "Engineers",
     "Builds the small buildings, roads and defences of the base.",
     ""},
    // 46 Bulldozer
    {0x11810100, 0x0, 0x800200, 46, 182, -1, 1827, kDamageNone, 3549, 1982, kSounds46, 17, 0, 0, 'N',
     "Bulldozer", "Bulldozers",
     "Clears rubble from the map and recovers the material in it.",
     ""},
    // 47 Repair Unit
    {0x11810100, 0x0, 0x800200, 47, 183, -1, 1829, kDamageNone, 3550, 1983, kSounds47, 17, 0, 1, 'N',
     "Repair Unit", "Repair Units",
     "Repairs damaged units next to it, using the base's material.",
     ""},
    // 48 APC
    {0x11810180, 0x0, 0x800200, 48, 184, 274, 1757, kDamageNone, 3551, 1984, kSounds48, 23, 0, 3, 'N',
     "APC", "APCs",
     "Carries land units, hidden from enemy sight while on land.",
     ""},
    // 49 Infiltrator
    {0x11190108, 0x2, 0x804000, 49, 185, -1, 1798, kDamageNone, 3552, 1985, kSounds49, 53, 1, 0, 'M',
     "Infiltrator", "Infiltrators",
     "Can disable enemy units or steal them for its own team. Hard to see.",
     ""},
    // 50 Infantry
    {0x11190108, 0x2, 0x804000, 50, 186, -1, 1799, kDamageNone, 3553, 1986, kSounds50, 53, 1, 0, 'M',
     "Infantry", "Infantry",
     "Foot soldiers who can cross rough ground that vehicles cannot.",
     ""},
    // 51 Robotic Walker (Ulk Unit)
    {0x11990108, 0x0, 0x804000, 51, 187, -1, 1808, kDamageNone, 3554, 1987, kSounds51, 53, 1, 0, 'N',
     "Robotic Walker (Ulk Unit)", "Robotic Walkers (Ulk Units)",
     "A robotic walker with a heavy gun that strides over rough ground.",
     ""},
    // 52 Escort
    {0x19890080, 0x0, 0x811000, 52, 188, -1, 1803, kDamageNone, 3555, 1988, kSounds52, 2, 1, 0, 'N',
     "Escort", "Escorts",
     "A fast ship that guards the fleet against aircraft.",
     ""},
    // 53 Corvette
    {0x11B90080, 0x0, 0x811000, 53, 189, -1, 1758, kDamageNone, 3556, 1989, kSounds53, 2, 1, 0, 'N',
     "Corvette", "Corvettes",
     "A light warship with missiles against ships and land targets.",
     ""},
    // 54 Gunboat
    {0x19990080, 0x0, 0x811000, 54, 190, -1, 1796, kDamageNone, 3557, 1990, kSounds54, 2, 1, 0, 'N',
     "Gunboat", "Gunboats",
     "A small fast gunship for coastal waters.",
     ""},
    // 55 Submarine
    {0x11B10080, 0x0, 0x811000, 55, -1, 272, 1806, kDamageNone, 3558, 1991, kSounds55, 2, 1, 0, 'N',
     "Submarine", "Submarines",
     "Travels submerged and is only seen by sonar. Its torpedoes strike ships.",
     ""},
    // 56 Sea Transport
    {0x11810080, 0x0, 0x812000, 56, 192, -1, 1757, kDamageNone, 3559, 1992, kSounds56, 6, 0, 3, 'N',
     "Sea Transport", "Sea Transports",
     "Carries land units across the water.",
     ""},
    // 57 Missile Cruiser
    {0x11A90080, 0x0, 0x851000, 57, 193, -1, 1814, kDamageNone, 3560, 1993, kSounds57, 2, 1, 0, 'N',
     "Missile Cruiser", "Missile Cruisers",
     "A large warship whose missiles reach far inland.",
     ""},
    // 58 Sea Minelayer
    {0x11810080, 0x0, 0x812000, 58, 194, -1, 1757, kDamageNone, 3561, 1994, kSounds58, 2, 0, 0, 'N',
     "Sea Minelayer", "Sea Minelayers",
     "Lays and lifts sea mines.",
     ""},
    // 59 Fighter
    {0x11A90040, 0x40, 0x948400, 59, 195, -1, 1794, kDamageNone, 3562, 1995, kSounds59, 63, 1, 0, 'M',
     "Fighter", "Fighters",
     "A fast interceptor that attacks aircraft.",
     ""},
    // 60 Ground Attack Plane
    {0x11A90040, 0x40, 0x848400, 60, 196, -1, 1794, kDamageNone, 3563, 1996, kSounds60, 63, 1, 0, 'M',
     "Ground Attack Plane", "Ground Attack Planes",
     "An aircraft that attacks land and sea targets.",
     ""},
    // 61 Air Transport
    {0x11810040, 0x40, 0x808800, 61, 197, -1, 1793, kDamageNone, 3564, 1997, kSounds61, 63, 0, 3, 'N',
     "Air Transport", "Air Transports",
     "Carries land units by air.",
     ""},
    // 62 AWACS
    {0x31810040, 0x40, 0x828800, 62, 198, -1, 1792, kDamageNone, 3565, 1998, kSounds62, 63, 0, 0, 'N',
     "AWACS", "AWACS",
     "An aircraft with a powerful radar that sees far around it.",
     ""},
    // 63 Radar Pod
    {0x87810200, 0x6, 0x0, 63, 199, -1, 1760, kDamageNone, 3566, 1999, kSounds63, 1, 0, 0, 'N',
     "Radar Pod", "Radar Pods",
     "The Kryllax radar: it watches a wide area around their base.",
     ""},
    // 64 Material Harvester
    {0x85810210, 0x206, 0x0, 64, 200, -1, 1822, kDamageNone, 3567, 2000, kSounds64, 1, 0, 1, 'N',
     "Material Harvester", "Material Harvesters",
     "The Kryllax mine: it draws raw material from the deposits beneath it.",
     ""},
    // 65 Light Breeder
    {0x85C10210, 0x206, 0x0, 65, 201, -1, 1849, kDamageNone, 3568, 2001, kSounds65, 1, 0, 0, 'N',
     "Light Breeder", "Light Breeders",
     "The Kryllax factory that grows their lighter units.",
     ""},
    // 66 Heavy Breeder
    {0x85C10210, 0x206, 0x0, 66, 202, -1, 1850, kDamageNone, 3569, 2002, kSounds66, 1, 0, 0, 'N',
     "Heavy Breeder", "Heavy Breeders",
     "The Kryllax factory that grows their heavy units.",
     ""},
    // 67 Air Breeder
    {0x85C10210, 0x206, 0x0, 67, 203, -1, 1847, kDamageNone, 3570, 2003, kSounds67, 1, 0, 0, 'N',
     "Air Breeder", "Air Breeders",
     "The Kryllax factory that grows their aircraft.",
     ""},
    // 68 Sea Breeder
    {0x81C10210, 0x206, 0x0, 68, 204, -1, 1848, kDamageNone, 3571, 2004, kSounds68, 2, 0, 0, 'N',
     "Sea Breeder", "Sea Breeders",
     "The Kryllax factory that grows their ships. Built on water next to the shore.",
     ""},
    // 69 Gold Harvester
    {0x85810210, 0x206, 0x0, 69, 205, -1, 1825, kDamageNone, 3572, 2005, kSounds69, 1, 0, 1, 'N',
     "Gold Harvester", "Gold Harvester",
     "The Kryllax gold mine.",
     ""},
    // 70 Hive
    {0x85810210, 0x6, 0x0, 70, 206, -1, 1754, kDamageNone, 3573, 2006, kSounds70, 1, 0, 3, 'N',
     "Hive", "Hives",
     "Repairs, reloads and houses Kryllax land units.",
     ""},
    // 71 Nest
    {0x85810210, 0x6, 0x0, 71, 207, -1, 1754, kDamageNone, 3574, 2007, kSounds71, 1, 0, 5, 'N',
     "Nest", "Nests",
     "Repairs, reloads and houses Kryllax aircraft.",
     ""},
    // 72 Sea Pen
    {0x81810210, 0x6, 0x0, 72, 208, -1, 1754, kDamageNone, 3575, 2008, kSounds72, 2, 0, 4, 'N',
     "Sea Pen", "Sea Pens",
     "Repairs, reloads and houses Kryllax ships.",
     ""},
    // 73 Research Stations
    {0x85810210, 0x206, 0x0, 73, 209, -1, 1824, kDamageNone, 3576, 2009, kSounds73, 1, 0, 0, 'N',
     "Research Stations", "Research Stations",
     "The Kryllax research building: it improves one attribute of every Kryllax unit.",
     ""},
    // 74 Material Storage
    {0x87810200, 0x6, 0x0, 74, 210, -1, 1754, kDamageNone, 3577, 2010, kSounds74, 1, 0, 1, 'N',
     "Material Storage", "Material Storages",
     "Stores raw material for a Kryllax base.",
     ""},
    // 75 Power Pod
    {0x85810200, 0x206, 0x0, 75, 212, -1, 1823, kDamageNone, 3579, 2012, kSounds75, 1, 0, 0, 'N',
     "Power Pod", "Power Pods",
     "Produces power for a Kryllax base.",
     ""},
    // 76 EW Pod
    {0x85890200, 0x6, 0x0, 76, 211, -1, 1765, kDamageNone, 3578, 2011, kSounds76, 1, 1, 0, 'N',
     "EW Pod", "EW Pods",
     "A Kryllax pod that disables or captures enemy electronics around it. Hard to see.",
     ""},
    // 77 Gun Pod
    {0x97990200, 0x7, 0x0, 77, 213, -1, 1762, kDamageNone, 3580, 2013, kSounds77, 1, 1, 0, 'N',
     "Gun Pod", "Gun Pods",
     "A Kryllax gun emplacement.",
     ""},
    // 78 Biobomb Pod
    {0x9FA90200, 0x27, 0x0, 78, 214, -1, 1835, kDamageNone, 3581, 2014, kSounds78, 1, 3, 0, 'N',
     "Biobomb Pod", "Biobomb Pods",
     "A Kryllax emplacement that fires biobombs, which eat away armour and leave a gas cloud.",
     ""},
    // 79 Anti-Air Pod
    {0x97890200, 0x7, 0x0, 79, 215, -1, 1833, kDamageNone, 3582, 2015, kSounds79, 1, 1, 0, 'N',
     "Anti-Air Pod", "Anti-Air Pods",
     "A Kryllax battery against aircraft.",
     ""},
    // 80 Bridge
    {0x81030200, 0x0, 0x0, 80, -1, 216, 1797, nullptr, 3583, 2016, kSounds80, 6, 0, 0, 'N',
     "Bridge", "Bridges",
     "A Kryllax bridge for land units over narrow water.",
     ""},
    // 81 Platform
    {0x81030200, 0x0, 0x0, 81, 217, -1, 1754, nullptr, 3584, 2017, kSounds81, 6, 0, 0, 'N',
     "Platform", "Platforms",
     "A Kryllax platform for building on open water.",
     ""},
    // 82 Casting
    {0x83010200, 0x0, 0x0, 82, 218, -1, 1754, nullptr, 3585, 2018, kSounds82, 1, 0, 0, 'N',
     "Casting", "Castings",
     "A heavy Kryllax block that closes a gap in their defences.",
     ""},
    // 83 Road
    {0x81020200, 0x0, 0x0, 83, 219, -1, 1754, nullptr, 3586, 2019, kSounds83, 1, 0, 0, 'N',
     "Road", "Roads",
     "A Kryllax road for fast travel over rough ground.",
     ""},
    // 84 Command Unit
    {0x91810100, 0x2, 0x0, 84, 220, -1, 1757, kDamageNone, 3587, 2020, kSounds84, 17, 0, 0, 'N',
     "Command Unit", "Command Units",
     "The Kryllax command unit: Kryllax units in its command range fight better.",
     ""},
    // 85 Scout
    {0x91990180, 0x7, 0x1000100, 85, 221, -1, 1758, kDamageNone, 3588, 2021, kSounds85, 23, 1, 0, 'N',
     "Scout", "Scouts",
     "A fast Kryllax scout.",
     ""},
    // 86 Constructor
    {0x91C10180, 0x6, 0x1000200, 86, 222, -1, 1819, kDamageNone, 3589, 2022, kSounds86, 23, 0, 0, 'N',
     "Constructor", "Constructors",
     "Builds the large buildings of a Kryllax base.",
     ""},
    // 87 Engineer
    {0x91C10180, 0x6, 0x1000200, 87, 223, -1, 1816, kDamageNone, 3590, 2023, kSounds87, 23, 0, 0, 'N',
     "Engineer", "Engineers",
     "Builds the small buildings and defences of a Kryllax base.",
     ""},
    // 88 Mobile Anti-Aircraft
    {0x91890100, 0x7, 0x1000100, 88, 224, -1, 1758, kDamageNone, 3591, 2024, kSounds88, 17, 1, 0, 'N',
     "Mobile Anti-Aircraft", "Mobile Anti-Aircraft",
     "Protects Kryllax ground forces from air attack.",
     ""},
    // 89 Bulldozer
    {0x91810100, 0x6, 0x1000200, 89, 225, -1, 1828, kDamageNone, 3592, 2025, kSounds89, 17, 0, 0, 'N',
     "Bulldozer", "Bulldozers",
     "Clears rubble for the Kryllax and recovers its material.",
     ""},
    // 90 Scanner
    {0xB1810100, 0x6, 0x1000200, 90, 226, -1, 1837, kDamageNone, 3593, 2026, kSounds90, 17, 0, 0, 'N',
     "Scanner", "Scanners",
     "A Kryllax unit with a wide-area scanner that uncovers hidden units.",
     ""},
    // 91 Shock Tank
    {0x91890100, 0xF, 0x1000100, 91, 227, -1, 1758, kDamageNone, 3594, 2027, kSounds91, 17, 1, 0, 'N',
     "Shock Tank", "Shock Tanks",
     "A Kryllax tank whose electric blasts jump between targets.",
     ""},
    // 92 Lightning Cannon
    {0xD1A90100, 0xF, 0x1000100, 92, 228, -1, 1758, kDamageNone, 3595, 2028, kSounds92, 17, 1, 0, 'N',
     "Lightning Cannon", "Lightning Cannons",
     "A Kryllax cannon that throws lightning at distant targets.",
     ""},
    // 93 Stasis Projector
    {0x91890100, 0x6, 0x1000100, 93, 229, -1, 1758, kDamageNone, 3596, 2029, kSounds93, 17, 2, 0, 'N',
     "Stasis Projector", "Stasis Projectors",
     "Freezes its target in stasis: a frozen unit can neither move nor fire.",
     ""},
    // 94 Biobomb Crawler
    {0x99A90100, 0x27, 0x1000100, 94, 230, -1, 1840, kDamageNone, 3597, 2030, kSounds94, 17, 3, 0, 'N',
     "Biobomb Crawler", "Biobomb Crawlers",
     "A Kryllax launcher of biobombs, which eat away armour and leave a gas cloud.",
     ""},
    // 95 Incubator
    {0x91890100, 0x6, 0x1000100, 95, 231, -1, 1842, kDamageNone, 3598, 2031, kSounds95, 17, 4, 0, 'N',
     "Incubator", "Incubators",
     "Infects living units; the infection later hatches into Kryllax spawn.",
     ""},
    // 96 Psi-Spawn
    {0x91190108, 0x7, 0x1000100, 96, 232, -1, 1843, nullptr, 3599, 2032, kSounds96, 53, 1, 0, 'N',
     "Psi-Spawn", "Psi-Spawn",
     "A hard to see Kryllax creature that attacks with its mind.",
     ""},
    // 97 Spawn
    {0x91190108, 0x5, 0x1004000, 97, 233, -1, 1844, kDamageNone, 3600, 2033, kSounds97, 53, 1, 0, 'N',
     "Spawn", "Spawn",
     "A Kryllax creature hatched from an infected unit.",
     ""},
    // 98 Escort
    {0x91990080, 0x7, 0x1001000, 98, 234, -1, 1758, kDamageNone, 3601, 2034, kSounds98, 2, 1, 0, 'N',
     "Escort", "Escorts",
     "A fast Kryllax ship that guards against aircraft.",
     ""},
    // 99 Corvette
    {0x91B90080, 0x7, 0x1001000, 99, 235, -1, 1758, kDamageNone, 3602, 2035, kSounds99, 2, 1, 0, 'N',
     "Corvette", "Corvettes",
     "A light Kryllax warship with missiles.",
     ""},
    // 100 Submarine
    {0x91B10080, 0x7, 0x1001000, 100, -1, 273, 1806, kDamageNone, 3603, 2036, kSounds100, 2, 1, 0, 'N',
     "Submarine", "Submarines",
     "A Kryllax submarine, seen only by sonar.",
     ""},
    // 101 Gunboat
    {0xD9A90080, 0x7, 0x1001000, 101, 237, -1, 1846, kDamageNone, 3604, 2037, kSounds101, 2, 1, 0, 'N',
     "Gunboat", "Gunboats",
     "A Kryllax gunship that heals its own damage.",
     ""},
    // 102 Biobomb Ship
    {0x91A90080, 0x27, 0x1001000, 102, 238, -1, 1758, kDamageNone, 3605, 2038, kSounds102, 2, 3, 0, 'N',
     "Biobomb Ship", "Biobomb Ships",
     "A Kryllax ship that fires biobombs.",
     ""},
    // 103 Sea Transport
    {0x91810080, 0x6, 0x1002000, 103, 239, -1, 1757, kDamageNone, 3606, 2039, kSounds103, 6, 0, 3, 'N',
     "Sea Transport", "Sea Transports",
     "Carries Kryllax land units across the water.",
     ""},
    // 104 Fighter
    {0x91A90040, 0x47, 0x1000400, 104, 240, -1, 1794, kDamageNone, 3607, 2040, kSounds104, 63, 1, 0, 'N',
     "Fighter", "Fighters",
     "A Kryllax interceptor that attacks aircraft.",
     ""},
    // 105 Ground Attack Plane
    {0xD1A90040, 0x47, 0x1000400, 105, 241, -1, 1794, kDamageNone, 3608, 2041, kSounds105, 63, 1, 0, 'N',
     "Ground Attack Plane", "Ground Attack Planes",
     "A Kryllax aircraft that attacks land and sea targets and heals its own damage.",
     ""},
    // 106 Air Transport
    {0x91810040, 0x46, 0x1000800, 106, 242, -1, 1793, kDamageNone, 3609, 2042, kSounds106, 63, 0, 3, 'N',
     "Air Transport", "Air Transports",
     "Carries Kryllax land units by air.",
     ""},
    // 107 AWACS
    {0x91810040, 0x46, 0x1000800, 107, 243, -1, 1793, kDamageNone, 3610, 2043, kSounds107, 63, 0, 0, 'N',
     "AWACS", "AWACS",
     "A Kryllax aircraft with a powerful radar.",
     ""},
    // 108 Zuverod Gunboat
    {0x51B80080, 0x3, 0x851000, 108, 244, -1, 1758, kDamageNone, 3611, 2044, kSounds108, 2, 1, 0, 'M',
     "Zuverod Gunboat", "Zuverod Gunboats",
     "A Zuverod gunboat, veteran of many battles. It heals and learns from combat.",
     ""},
    // 109 Zuverod Tank
    {0x59B80100, 0x3, 0x840200, 109, 245, -1, 1781, kDamageNone, 3612, 2045, kSounds109, 17, 1, 0, 'M',
     "Zuverod Tank", "Zuverod Tanks",
     "A Zuverod tank that heals and learns from combat.",
     ""},
    // 110 Zuverod Assault Gun
    {0x51B80100, 0x3, 0x840200, 110, 246, -1, 1758, kDamageNone, 3613, 2046, kSounds110, 17, 1, 0, 'M',
     "Zuverod Assault Gun", "Zuverod Assault Guns",
     "A Zuverod assault gun that heals and learns from combat.",
     ""},
    // 111 Zuverod Attack Plane
    {0x51A80040, 0x41, 0x848800, 111, 247, -1, 1794, kDamageNone, 3614, 2047, kSounds111, 63, 1, 0, 'M',
     "Zuverod Attack Plane", "Zuverod Attack Planes",
     "A Zuverod attack plane that heals and learns from combat.",
     ""},
    // 112 explosion
    {0x80000202, 0x0, 0x0, 112, -1, -1, 1773, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "explosion", "",
     "",
     ""},
    // 113 explosion
    {0x80000202, 0x0, 0x0, 113, -1, -1, 1775, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "explosion", "",
     "",
     ""},
    // 114 explosion
    {0x80000202, 0x0, 0x0, 114, -1, -1, 1774, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "explosion", "",
     "",
     ""},
    // 115 explosion
    {0x80000202, 0x0, 0x0, 115, -1, -1, 1776, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "explosion", "",
     "",
     ""},
    // 116 explosion
    {0x80000202, 0x0, 0x0, 116, -1, -1, 1772, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "explosion", "",
     "",
     ""},
    // 117 explosion
    {0x80000202, 0x0, 0x0, 117, -1, 261, 1777, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "explosion", "",
     "",
     ""},
    // 118 explosion
    {0x80000202, 0x0, 0x0, 118, -1, 262, 1778, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "explosion", "",
     "",
     ""},
    // 119 explosion
    {0x80000202, 0x0, 0x0, 119, -1, 263, 1779, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "explosion", "",
     "",
     ""},
    // 120 explosion
    {0x80000202, 0x0, 0x0, 120, -1, 264, 1780, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "explosion", "",
     "",
     ""},
    // 121 missile
    {0x00040020, 0x0, 0x0, 121, -1, -1, 1800, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "missile", "",
     "",
     ""},
    // 122 torpedo
    {0x00020020, 0x0, 0x0, 122, -1, -1, 1800, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "torpedo", "",
     "",
     ""},
    // 123 alien missile
    {0x80040020, 0x0, 0x0, 123, -1, -1, 1801, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "alien missile", "",
     "",
     ""},
    // 124 tank plasma ball
    {0x80000020, 0x0, 0x0, 124, -1, 265, 1802, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "tank plasma ball", "",
     "",
     ""},
    // 125 artillery plasma ball
    {0x80000020, 0x0, 0x0, 125, -1, 266, 1802, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "artillery plasma ball", "",
     "",
     ""},
    // 126 Gas Cloud
    {0x80000040, 0x10, 0x0, 126, 249, 267, 1782, nullptr, -1, -1, nullptr, 63, 3, 0, 'N',
     "Gas Cloud", "Gas Clouds",
     "A cloud of corrosive gas that eats away the armour of units inside it.",
     ""},
    // 127 smoke trail
    {0x00040022, 0x0, 0x0, 127, -1, 268, 1783, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "smoke trail", "",
     "",
     ""},
    // 128 bubble trail
    {0x00020022, 0x0, 0x0, 128, -1, 269, 1784, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "bubble trail", "",
     "",
     ""},
    // 129 Dust
    {0x00020022, 0x0, 0x0, 129, -1, 270, 1788, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "Dust", "",
     "",
     ""},
    // 130 Stasis Bubble
    {0x00000020, 0x0, 0x0, 130, 248, 271, 1754, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "Stasis Bubble", "",
     "",
     ""},
    // 131 material
    {0x00020200, 0x0, 0x0, 131, 250, -1, 1785, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "material", "",
     "",
     ""},
    // 132 Gold deposit
    {0x00020200, 0x0, 0x0, 132, 251, -1, 1785, nullptr, -1, -1, nullptr, 255, 0, 0, 'N',
     "Gold deposit", "",
     "",
     ""},
    // 133 Stationary Flag
    {0x01000200, 0x10, 0x0, 133, 252, -1, 1786, nullptr, 3622, 2054, nullptr, 255, 0, 0, 'N',
     "Stationary Flag", "Stationary Flags",
     "A flag fixed to its square. Capture it by moving a unit next to it.",
     ""},
    // 134 Mobile Flag
    {0x01000200, 0x10, 0x0, 134, 253, -1, 1787, nullptr, 3621, 2055, nullptr, 55, 0, 0, 'N',
     "Mobile Flag", "Mobile Flags",
     "A flag that can be carried. Bring it to your flag base to score.",
     ""},
    // 135 Flag Base
    {0x00020210, 0x0, 0x0, 135, 254, -1, 1754, nullptr, 3623, 2056, nullptr, 1, 0, 0, 'N',
     "Flag Base", "Flag Bases",
     "Where captured mobile flags are delivered.",
     ""},
    // 136 Tree
    {0x00000204, 0x0, 0x0, 136, 255, -1, 1813, nullptr, 3620, 2048, kSounds136, 49, 0, 0, 'N',
     "Tree", "",
     "Trees block movement and sight.",
     ""},
    // 137 Eenok
    {0x01000108, 0x2, 0x0, 137, 256, -1, 1809, nullptr, 3615, 2049, kSounds137, 49, 0, 0, 'N',
     "Eenok", "Eenoks",
     "A large grazing creature of the wild.",
     ""},
    // 138 Baby Eenok
    {0x01000108, 0x2, 0x0, 138, 257, -1, 1810, nullptr, 3616, 2050, kSounds138, 49, 0, 0, 'N',
     "Baby Eenok", "Baby Eenoks",
     "The young of the Eenok.",
     ""},
    // 139 Knib
    {0x01080108, 0x2, 0x0, 139, 258, -1, 1807, nullptr, 3617, 2051, kSounds139, 49, 1, 0, 'N',
     "Knib", "Knibettes",
     "A small aggressive creature that bites whatever comes near.",
     ""},
    // 140 Hopper Seal
    {0x01080088, 0x2, 0x0, 140, 259, -1, 1811, nullptr, 3618, 2052, kSounds140, 6, 1, 0, 'N',
     "Hopper Seal", "Hopper Seals",
     "A sea creature that hunts in coastal waters and on the shore.",
     ""},
    // 141 Snow Devil
    {0x01080108, 0x2, 0x0, 141, 260, -1, 1812, nullptr, 3619, 2053, kSounds141, 49, 1, 0, 'N',
     "Snow Devil", "Snow Devils",
     "A fierce creature of the snowfields.",
     ""},
};

}  // namespace

// Writes the templates only. The working rows in gUnitTypes keep their old values until copyFrom
// is called for them, so a refill alone changes nothing that the game reads there.
void InitUnitTypeTable() {
    // The index is both the row read and the type written, which ties the order of the rows to
    // UnitTypeId.
    for (int type = 0; type < kUnitTypeCount; ++type) {
        const UnitTypeRow& r = kUnitTypeRows[type];
        // The order must be that of the parameters of set. Neighbouring arguments often have the
        // same type, so swapping two, such as the shadow and effect ids, would still compile. Row
        // 48 passes images 48, shadow 184, effect 274 and animation 1757.
        gUnitTypeTemplates[type].set(r.flags, r.flags2, r.voiceClass, r.imagesId, r.shadowId, r.effectId,
                                     r.animationId, r.damage, r.portraitId, r.iconId, r.sounds, r.terrain,
                                     r.weapon, r.storage, r.gender, r.singular, r.plural, r.description, r.hint);
    }
}
