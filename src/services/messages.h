// The numbers of the messages in the string table (services/strings.h), one
// name for each, grouped by the table file that holds the text.
#pragma once

namespace sv {

// Bases of numbered runs, whose texts stand at base + n.
inline constexpr int msginstrumentnames = 6000;
// Callers add n to this base, and named constants lie within its reach: n = 1 gives 9711, the
// number of msgscorenotfound, and n = 11 gives 9721, that of msglaterversionreading. Look through
// the names from 9711 upward before extending the run or changing one of those texts.
inline constexpr int msgcheckbase = 9710;
// The next higher number named in this header is msgplaybackaborted at 10301, so base + n keeps
// clear of the other constants for n up to 200; n = 201 would fetch the playback text.
inline constexpr int msgrecordformaterrors = 10100;

// abc.txt
inline constexpr int msgabcsourcenote = 758;
// The groups follow the table files, not the numbers, and neighbouring numbers often belong
// elsewhere: 1079 is in layout.txt, 1082 in playback.txt and 1083 in pagesystembar.txt. Search the
// whole header before giving out a new number, because loadstr is handed the number alone and no
// group.
inline constexpr int msgnolyrics = 1080;
inline constexpr int msgnovoices = 1081;
// Not to be mixed up with msgnovoices at 1081. A dropped or added digit still compiles and fetches
// a different text, so use the names in code and never the bare numbers.
inline constexpr int msgnoparts = 10811;
// From here the numbers run on without a gap to msgnomusicafterkey and further to 10834, then jump
// to 10840. A gap in this header does not prove that a number is free: a source file can keep
// numbers of its own, as mydialoglib.cpp does.
inline constexpr int msglinecut = 10820;
inline constexpr int msgabcstavefull = 10821;
inline constexpr int msgtoomanylines = 10822;
inline constexpr int msgnomusic = 10823;
inline constexpr int msgnoroom = 10824;
inline constexpr int msgabcimport = 10825;
inline constexpr int msgkeynotsupported = 10826;
inline constexpr int msgsaveabcto = 10827;
inline constexpr int msgabcwritefailed = 10828;
inline constexpr int msgnonotes = 10829;
inline constexpr int msgnewtune = 10830;
inline constexpr int msgblankend = 10831;
inline constexpr int msgnomusicafterkey = 10832;
inline constexpr int msgfieldsonly = 10833;
inline constexpr int msgnestedtuplets = 10834;
inline constexpr int msgnotabc = 10840;

// attributedialogs.txt
inline constexpr int msgsharpsorflats = 1059;

// attributes.txt
inline constexpr int msgduplicatenotes = 572;
// Singular and plural wordings are two entries with a number each. The lookup takes no count, so
// the calling code has to choose between 848 and 849 itself.
inline constexpr int msgonelengthened = 848;
inline constexpr int msgmanylengthened = 849;
inline constexpr int msgprincipalbeam = 1046;
// Numbers above 4095, such as this one, do not fit the three hex digits that
// writesuppressedmessages stores for each message. If such a message is shown through a once-only
// call, its tick holds while the flags stay in memory but is not written to the settings.
inline constexpr int msgbadratioheading = 31002;
inline constexpr int msgbadratio = 31003;
inline constexpr int msgbadpitch = 31004;
inline constexpr int msgbadnotehead = 31005;
inline constexpr int msgunabletobeam = 31006;
inline constexpr int msgpercussionheading = 31007;
inline constexpr int msgpercussionquestion = 31008;
inline constexpr int msgpercussionsound = 31009;
inline constexpr int msgtriplets = 31010;
inline constexpr int msgquintuplets = 31011;
inline constexpr int msgduplets = 31012;
inline constexpr int msgintimeof = 31013;
inline constexpr int msgnomodification = 31014;
inline constexpr int msgmodification = 31015;

// bartools.txt
inline constexpr int msgotherrests = 761;

// documents.txt
inline constexpr int msgtoomanyfonts = 953;
// A separate entry from msglaterversion, which is 972 in recordformat.txt. The names differ by one
// word and the numbers by one digit, so check which of the two a caller uses before rewording
// either.
inline constexpr int msglaterversionreading = 9721;
inline constexpr int msgincomplete = 9722;
inline constexpr int msgreadingscorecaption = 9723;
inline constexpr int msgreadingscore = 9724;
inline constexpr int msgfileheaderinfo = 9725;
inline constexpr int msgfontproblem = 9726;

// drumkit.txt
inline constexpr int msgdrumkitunusable = 40800;

// editinplace.txt
inline constexpr int msgstavetextfull = 103;
inline constexpr int msgconfirmdelete = 713;
inline constexpr int msgpage = 811;
inline constexpr int msgpages = 812;
inline constexpr int msgdetails = 838;
// Three constants have much the same name: this one, msgstavetextfull at 103 and msgabcstavefull
// at 10821. Each has its own text, so a new wording here does not reach the other two.
inline constexpr int msgstavefull = 900;
inline constexpr int msgtoomanycurvepoints = 905;
inline constexpr int msgonlystave = 966;
inline constexpr int msgnomergeafter = 967;
inline constexpr int msgnomergebefore = 968;
inline constexpr int msgsmallstave = 1062;

// exporttools.txt
inline constexpr int msgpicturesaved = 754;
inline constexpr int msgclipsaved = 757;
inline constexpr int msgnotcreated = 1000;
inline constexpr int msgeachpageshown = 1025;
inline constexpr int msgclipfailed = 1035;
inline constexpr int msgcopypage = 1036;
inline constexpr int msgnonerestsadded = 1100;
inline constexpr int msgduplicatefermata = 1111;
inline constexpr int msgguesstypes = 3011;
inline constexpr int msghuntthepiano = 3100;
inline constexpr int msghuntfailed = 3101;

// frame.txt
inline constexpr int msgdefaultfontname = 20;
// The four words that start here stand at 109, 110, 112 and 113. Number 111 has no name in this
// header, so fetch them by name and do not step through them with a counter.
inline constexpr int msgwordof = 109;
inline constexpr int msgwordsystem = 110;
inline constexpr int msgwordstave = 112;
inline constexpr int msgwordobjects = 113;
inline constexpr int msgheadfootscreen = 131;
inline constexpr int msgselectingmany = 213;
inline constexpr int msgnewerversion = 609;
inline constexpr int msgolderversion = 610;
inline constexpr int msgtutorialhint = 815;
inline constexpr int msgclosescorefirst = 965;
inline constexpr int msgbackupexists = 1022;
inline constexpr int msgcopyto = 1041;
// The four history texts fill 1042 to 1045, with msgcopyto at 1041 before them and
// msgprincipalbeam at 1046 after them. A further one needs a number from another range, as
// msghistorylist has with 12391.
inline constexpr int msghistoryallpresent = 1042;
inline constexpr int msghistorymissing = 1043;
inline constexpr int msghistorydeletequestion = 1044;
inline constexpr int msghistoryempty = 1045;
inline constexpr int msgclipboardimage = 1056;
inline constexpr int msgreadonlyprogramfolder = 1067;
inline constexpr int msglyrictool = 12370;
inline constexpr int msgwordtool = 12371;
inline constexpr int msgdefaultsname = 12372;
inline constexpr int msgunabletostart = 12380;
inline constexpr int msgnoprinterinstalled = 12381;
inline constexpr int msgnewversioncaption = 12382;
inline constexpr int msgoldversioncaption = 12383;
inline constexpr int msgintroductioncaption = 12384;
inline constexpr int msgfileproblem = 12385;
inline constexpr int msgcrashrecovery = 12386;
inline constexpr int msgclipboardnotempty = 12387;
inline constexpr int msgfilenotfoundcaption = 12388;
inline constexpr int msgsuggestfile = 12389;
inline constexpr int msgsuggestremove = 12390;
inline constexpr int msghistorylist = 12391;
inline constexpr int msgopenfilecaption = 12393;
inline constexpr int msgscorestatus = 12395;

// help.txt
inline constexpr int msgsearchfilesquestion = 762;
inline constexpr int msgstartafterend = 969;

// keyentry.txt
inline constexpr int msgkeysigsystem = 317;
inline constexpr int msgtimesigsystem = 318;
inline constexpr int msgcmajoreverystave = 319;
inline constexpr int msgalreadyholdssign = 320;
inline constexpr int msgstavetoocomplex = 904;
inline constexpr int msgbeamednotetype = 919;
inline constexpr int msgcuestave = 1019;
inline constexpr int msgbarlinenotsaved = 1061;
inline constexpr int msgstaveholdsmost = 26001;

// layout.txt
inline constexpr int msgforcedbarnumbers = 1079;
inline constexpr int msgplayscale = 40700;

// mechanics.txt
inline constexpr int msgundooffdiskfull = 983;
inline constexpr int msgundooffjournal = 984;

// model.txt
inline constexpr int msgpitchnames = 6200;

// modes.txt
inline constexpr int msgwordpage = 104;
// Caption and prompt are separate entries, in line with askinput in mydialoglib.cpp, which takes
// them as two strings. In this group the prompt's number is one above its caption's, but that is
// no general rule; see msggotobarprompt.
inline constexpr int msggotopagecaption = 114;
inline constexpr int msggotopageprompt = 115;
inline constexpr int msgmovingtoinstead = 128;
inline constexpr int msggotosystemcaption = 196;
inline constexpr int msggotosystemprompt = 197;
inline constexpr int msggotostavecaption = 198;
inline constexpr int msggotostaveprompt = 199;
inline constexpr int msgfontsizewarning = 205;

// mouse.txt
inline constexpr int msgblocksplitcopy = 1010;
inline constexpr int msgnextpagetoosmall = 1099;
inline constexpr int msgobjectslocked = 10581;
inline constexpr int msgobjectsunlocked = 10582;

// opening.txt
inline constexpr int msgfilenotfound = 102;
inline constexpr int msgconverting = 840;
inline constexpr int msgduplicatesdeleted = 1071;
inline constexpr int msgscorenotfound = 9711;
inline constexpr int msgfilenostaves = 9730;
inline constexpr int msgdataerror = 9731;
inline constexpr int msgbadcurves = 9732;
inline constexpr int msgmissingfonts = 9733;
inline constexpr int msgchangefonts = 9734;
inline constexpr int msgomitkinds = 9735;
inline constexpr int msgomitstaves = 9736;
inline constexpr int msgbadobjects = 9737;
// This and the next number carry on the run that windowfiling.txt holds from 36200 to 36204. A new
// text for windowfiling.txt therefore cannot simply take the number after msgownerchange.
inline constexpr int msgisfolder = 36205;
inline constexpr int msgnotplainfile = 36206;

// options.txt
inline constexpr int msgtroubleshootingchanged = 760;
inline constexpr int msgnotlocalfolder = 839;
inline constexpr int msgselectedfolderfor = 842;
inline constexpr int msgfoldertreenote = 1052;
inline constexpr int msgsymbolsize = 1137;
inline constexpr int msgboringmessages = 14300;
inline constexpr int msgreinstatequestion = 14301;
inline constexpr int msgmessagesreinstated = 14302;
inline constexpr int msgcreatefolder = 14303;
inline constexpr int msgnofolderforlastused = 14304;
inline constexpr int msgnewfoldername = 14305;
inline constexpr int msgrenamefolder = 14306;
inline constexpr int msgnewname = 14307;
inline constexpr int msgdeletefolder = 14308;
// The failure texts have no fixed distance from the texts that name the action: creating goes from
// 14303 to 14310, which is 7, but renaming goes from 14306 to 14312, which is 6. Choose them by
// name, not by adding an offset.
inline constexpr int msgcreationfailed = 14310;
inline constexpr int msgcannotcreatefolder = 14311;
inline constexpr int msgrenamefailed = 14312;
inline constexpr int msgcannotrenamefolder = 14313;
inline constexpr int msgfoldernamekept = 14314;
inline constexpr int msgdeletionfailed = 14315;
inline constexpr int msgcannotremovefolder = 14316;
inline constexpr int msgemptyfolderfirst = 14317;
inline constexpr int msgfolderselection = 14318;
inline constexpr int msgfolderkept = 14319;
inline constexpr int msgloadingbackground = 14320;
inline constexpr int msgbackgroundnotfound = 14321;
inline constexpr int msgbackgroundsubstituted = 14322;
inline constexpr int msgmidioutputdevice = 14323;
inline constexpr int msgchangeoutputdevice = 14324;
inline constexpr int msgmidiinputdevice = 14325;
inline constexpr int msgmidiinputchange = 14326;
inline constexpr int msgreopenforinput = 14327;
inline constexpr int msgplaybackfromprogram = 14328;
inline constexpr int msgnomidioutput = 14329;
inline constexpr int msgmidiinputdevices = 14330;
inline constexpr int msgmidiinputgone = 14331;
inline constexpr int msgnewsetting = 14332;

// pagesystembar.txt
inline constexpr int msgsamestavesize = 608;
inline constexpr int msgrestorebuttons = 857;
inline constexpr int msgstavetoosmall = 910;
inline constexpr int msgresettoold = 911;
inline constexpr int msgbadnumber = 920;
inline constexpr int msgbitmapfailed = 996;
inline constexpr int msgnotworkingarea = 1050;
inline constexpr int msgbraceneedsjoin = 1063;
inline constexpr int msgbracketneedsjoin = 1064;
inline constexpr int msginsertabove = 1083;
inline constexpr int msginsertbelow = 1084;
inline constexpr int msgonlysystem = 1085;
inline constexpr int msgdeletesystem = 1086;
inline constexpr int msgonestavealign = 1134;
inline constexpr int msggotobarcaption = 1981;
// Ten above its caption at 1981, not one above as with the captions and prompts of modes.txt. Code
// that worked out a prompt as caption + 1 would ask for 1982 here.
inline constexpr int msggotobarprompt = 1991;
// The run at msginstrumentnames reaches this number at n = 150, since 6000 + 150 = 6150.
// Instrument numbers up to 149 stay below it; a longer run would fetch this text and the next one
// as names.
inline constexpr int msgmismatch = 6150;
inline constexpr int msgnotimesig = 6151;
inline constexpr int msgstavesizereflow = 10051;
inline constexpr int msgmarginreflow = 10052;

// pagination.txt
inline constexpr int msgbackupof = 756;
inline constexpr int msgtemplatesoff = 834;
inline constexpr int msgcannotfit = 9740;
inline constexpr int msgrepagination = 9741;
inline constexpr int msgstrong = 9742;
inline constexpr int msggapprompt = 9743;
inline constexpr int msginputerror = 9744;
inline constexpr int msgassumed = 9745;
inline constexpr int msgstavetoolarge = 9746;
inline constexpr int msgstavestoolarge = 9747;
inline constexpr int msgpagecount = 9748;
inline constexpr int msgsaveerror = 9755;
inline constexpr int msgtemplatesaving = 9757;
inline constexpr int msgtemplatesave = 9758;
// From here to msgsavetitle the numbers go from 9778 to 9798 without a gap. Add a new text at a
// free number rather than in the middle: shifting the constants without the table compiles, yet
// each shifted name then fetches its neighbour's text.
inline constexpr int msgsettingsnotsaved = 9778;
inline constexpr int msgsettingswritefailed = 9779;
inline constexpr int msgnotsaved = 9780;
inline constexpr int msgcrashnotsaved = 9781;
inline constexpr int msgreadonlyfile = 9782;
inline constexpr int msgreadonlyfolder = 9783;
inline constexpr int msgreadonlydisk = 9784;
inline constexpr int msgdiskfull = 9785;
inline constexpr int msgquota = 9786;
inline constexpr int msgnofolder = 9787;
inline constexpr int msgtoolarge = 9788;
inline constexpr int msgdiskerror = 9789;
inline constexpr int msgreadbackdiffers = 9790;
inline constexpr int msglinetoolong = 9791;
inline constexpr int msgsystemsaid = 9792;
inline constexpr int msgkeptprevious = 9793;
inline constexpr int msgnothingwritten = 9794;
inline constexpr int msgsaveelsewhere = 9795;
inline constexpr int msgcrashsaidonce = 9796;
inline constexpr int msgreplacefile = 9797;
inline constexpr int msgsavetitle = 9798;

// playback.txt
inline constexpr int msgrepeatproblems = 1028;
inline constexpr int msgnonotestoplay = 1069;
inline constexpr int msgfourfourassumed = 1082;
inline constexpr int msgstavenamefollow = 1094;
inline constexpr int msgplaybackaborted = 10301;
inline constexpr int msgplaybackcaption = 10302;
inline constexpr int msgtoomanygroupinstruments = 10303;
inline constexpr int msggroupinstrumentscaption = 10304;
inline constexpr int msgnonamegiven = 10305;

// playwindow.txt
inline constexpr int msgplaywithoutrepeats = 1070;
inline constexpr int msgeraseconfirm = 1091;
inline constexpr int msgmidivolumezero = 1110;
// This number lies inside the range used by reflow.txt, between msgfixfirst at 2010 and
// msgwrongstave at 2013. Moving or copying the reflow texts by range instead of by name would take
// this one along.
inline constexpr int msgerasesettings = 2012;
inline constexpr int msgnoengine = 24901;

// print.txt
inline constexpr int msgprinterdriver = 20001;
inline constexpr int msgprinterdriverproblem = 20002;
inline constexpr int msgprintanyway = 20006;
inline constexpr int msgmarginsize = 20007;
inline constexpr int msgtryingbitmap = 20020;
inline constexpr int msgcreatedbitmap = 20021;
inline constexpr int msgprintnomemory = 20022;
inline constexpr int msgdonesending = 20030;
inline constexpr int msgprintingerror = 20031;
inline constexpr int msgprint = 20040;
inline constexpr int msgonecopy = 20041;
inline constexpr int msgwordcopies = 20046;
inline constexpr int msgwholescore = 20047;
inline constexpr int msgcurrentpage = 20048;
inline constexpr int msgwordpagefrom = 20049;
inline constexpr int msgwordtopage = 20050;
inline constexpr int msguncollated = 20051;
inline constexpr int msgreverseorder = 20052;
inline constexpr int msgoddpagesonly = 20053;
inline constexpr int msgevenpagesonly = 20054;
inline constexpr int msgcreatingpdffile = 20055;
inline constexpr int msgonecopyquestion = 20056;
inline constexpr int msgpdfwholescore = 20057;
inline constexpr int msgpdfonepage = 20058;
inline constexpr int msgpdfpages = 20059;
inline constexpr int msgokquestion = 20060;
inline constexpr int msgcreatepdf = 20061;
// A different entry from msgnoprinterinstalled, which is 12381 in frame.txt. Changing what the
// user reads about a lacking printer can mean changing both table files.
inline constexpr int msgnoprinter = 20064;
inline constexpr int msgnoprinterdriver = 20065;
inline constexpr int msgpreparingpage = 20066;
inline constexpr int msgprintingpage = 20067;
inline constexpr int msgprintingcaption = 20068;
inline constexpr int msgprintingaborted = 20069;
inline constexpr int msgprintjobprefix = 20070;
inline constexpr int msgpdfwholequestion = 20071;
inline constexpr int msgexportingpdf = 20072;
inline constexpr int msgnopdfviewer = 20073;
inline constexpr int msgcreatingpdf = 20080;
inline constexpr int msgcreatedwithsize = 20084;
inline constexpr int msgwordbytes = 20085;
inline constexpr int msgshelloutofmemory = 20086;
inline constexpr int msgshellnodocument = 20087;
inline constexpr int msgshellnofolder = 20088;
inline constexpr int msgshellaccessdenied = 20089;
inline constexpr int msgshellnotenoughmemory = 20090;
inline constexpr int msgshellbadprogram = 20091;
inline constexpr int msgshellsharing = 20092;
inline constexpr int msgshellincomplete = 20093;
inline constexpr int msgshellddefailure = 20094;
inline constexpr int msgshellnoviewer = 20095;
// This text and the next have near namesakes in msgtryingbitmap at 20020 and msgcreatedbitmap at
// 20021. They are four entries, so rewording one pair leaves the other as it was.
inline constexpr int msgprinttryingbitmap = 20096;
inline constexpr int msgprintcreatedbitmap = 20097;
inline constexpr int msgprintingproblem = 20098;
inline constexpr int msgprintbitmapnomemory = 20099;
inline constexpr int msggraphicssave = 20100;
inline constexpr int msgboxnothickness = 20101;
inline constexpr int msgpicturenomemory = 20102;
inline constexpr int msgpicturenotsaved = 20103;
inline constexpr int msgclipboardoperation = 20104;
inline constexpr int msgoverwriteclipboard = 20105;
inline constexpr int msgbookletprinting = 20113;
inline constexpr int msgbooklettest = 20114;
inline constexpr int msgbooklettestreversed = 20115;
inline constexpr int msgprinttest = 20116;
inline constexpr int msgbookletinstructions = 20117;
inline constexpr int msgwordsheet = 20118;
inline constexpr int msgsenttoprinter = 20119;

// recordformat.txt
inline constexpr int msgmorethanclefs = 207;
inline constexpr int msgfeatureslost = 607;
inline constexpr int msgscoresaved = 818;
// Only one letter separates this name from msgstavessaved, the plural at 820. A slip between them
// compiles without a warning and shows the wrong number of staves in words.
inline constexpr int msgstavesaved = 819;
inline constexpr int msgstavessaved = 820;
inline constexpr int msgtemplatesaved = 829;
inline constexpr int msgtemplatecaption = 830;
inline constexpr int msgtemplateprompt = 831;
inline constexpr int msgblankdescription = 835;
inline constexpr int msgtemplatenotsaved = 837;
inline constexpr int msgreaderror = 902;
inline constexpr int msgnotscorevane = 971;
inline constexpr int msglaterversion = 972;
inline constexpr int msgwriteerror = 1011;
inline constexpr int msgprocesserror = 1012;
inline constexpr int msgnoteworthy = 1021;
inline constexpr int msgfiletoomanystaves = 5301;

// reflow.txt
inline constexpr int msgimmobiletext = 856;
// The once-only flags are indexed by message number and start with 2000 entries, 0 to 1999. If
// this message is ticked in a once-only box, showonce first enlarges the table to 2003 entries and
// then sets entry 2002.
inline constexpr int msgragged = 2002;
inline constexpr int msgsamesystems = 2003;
inline constexpr int msgstavewithoutbarlines = 2004;
inline constexpr int msgsystemsizesdiffer = 2005;
inline constexpr int msgstavenamesdiffer = 2006;
inline constexpr int msgclefchange = 2007;
inline constexpr int msgkeychange = 2008;
inline constexpr int msgtimechange = 2009;
inline constexpr int msgfixfirst = 2010;
inline constexpr int msgwrongstave = 2013;
inline constexpr int msgillegaloffstave = 2014;
inline constexpr int msgtitlewordlist = 3010;

// scan.txt
inline constexpr int msgdespecklequestion = 1138;
inline constexpr int msgmorepages = 35000;
inline constexpr int msgscanheading = 35001;
inline constexpr int msgtruncated = 35002;
inline constexpr int msgtoomany = 35003;
inline constexpr int msgunreadable = 35004;
inline constexpr int msgscanresulttoolarge = 35005;
inline constexpr int msgnotfound = 35006;
inline constexpr int msgimportheading = 35007;
inline constexpr int msgsizeinches = 35008;
inline constexpr int msgsizemm = 35009;
// Names that end in 1 and 2 stand for two entries with successive numbers. One lookup returns one
// of them, so code that wants both has to load both.
inline constexpr int msgfitlandscape1 = 35010;
inline constexpr int msgfitlandscape2 = 35011;
inline constexpr int msgreduceportrait = 35012;
inline constexpr int msgselectlandscape = 35013;
inline constexpr int msgfitneither1 = 35014;
inline constexpr int msgfitneither2 = 35015;
inline constexpr int msgreducelandscape = 35016;
inline constexpr int msgscanwritefailed = 35017;
inline constexpr int msgscantitle = 35018;
inline constexpr int msgscannostaves = 35020;
inline constexpr int msgnospacing = 35021;
inline constexpr int msgnoscanfolder = 35030;
inline constexpr int msgscanfailure = 35031;
inline constexpr int msgnotmono = 35032;
inline constexpr int msgtoosmall = 35033;
inline constexpr int msgrotatemono = 35034;
inline constexpr int msgcropsmall = 35035;
inline constexpr int msgnoprint = 35036;
inline constexpr int msgsaved = 35037;
inline constexpr int msgdespeckleturn = 35038;
inline constexpr int msgdespecklewhite = 35039;
inline constexpr int msgspecks = 35040;
inline constexpr int msgimageinfo = 35041;
inline constexpr int msgenginefailed = 35042;
inline constexpr int msgnopicture = 35043;
inline constexpr int msgnomonochrome = 35044;

// scorechecks.txt
inline constexpr int msgnotnormalfile = 970;
inline constexpr int msgmergetoomanystaves = 973;
inline constexpr int msgmerged = 1037;
inline constexpr int msgnamesused = 8003;
inline constexpr int msgnoerrors = 17300;
inline constexpr int msgcheckingpage = 17301;
inline constexpr int msgerrorsfound = 17302;
inline constexpr int msgcheckcaption = 17303;

// services.txt
inline constexpr int msgprogramname = 7100;
inline constexpr int msgoutofresources = 7141;
inline constexpr int msgdebugoptionscaption = 7143;
inline constexpr int msgdebugoptionsprompt = 7144;
inline constexpr int msgsettingsnotread = 9900;
inline constexpr int msgsettingsunreadableaside = 9901;
inline constexpr int msgsettingsunreadable = 9902;
inline constexpr int msglibrarymissing = 9903;
inline constexpr int msglibrarylist = 9904;
inline constexpr int msglibrarybeside = 9905;
inline constexpr int msgnametoolong = 9906;

// staveoperations.txt
inline constexpr int msglaststave = 915;
inline constexpr int msgtoomanyobjects = 977;
inline constexpr int msgnotenoughstaves = 980;
inline constexpr int msgbetterway = 1104;
inline constexpr int msgtransposition = 2015;
inline constexpr int msgrenameclash = 12300;
// The plural at 12302 has no constant of its own, so a search for names will not find it. Keep the
// two numbers next to each other and do not hand out 12302 again.
inline constexpr int msgrenamedone = 12301; // 12302 for several

// stavetools.txt
inline constexpr int msgnoemptystaves = 1132;
inline constexpr int msgshortoctave = 1139;
inline constexpr int msgheading = 12640;
inline constexpr int msgonename = 12641;
inline constexpr int msglatername = 12642;
inline constexpr int msgtheseare = 12643;
// Inserting has separate texts for none, one and many, at 12644 to 12646. Removing has names only
// for one and many, at 12649 and 12650, so a count of zero cannot be handled there by the same
// choice of three.
inline constexpr int msgnoneinserted = 12644;
inline constexpr int msgoneinserted = 12645;
inline constexpr int msgmanyinserted = 12646;
inline constexpr int msgrenamed = 12647;
inline constexpr int msgonlyonestave = 12648;
inline constexpr int msgoneremoved = 12649;
inline constexpr int msgmanyremoved = 12650;
inline constexpr int msgdeletingheading = 12651;
inline constexpr int msginsertingcaption = 12652;
inline constexpr int msginsertingprogress = 12653;

// tabstaves.txt
inline constexpr int msgtargetnotinsystem = 997;

// window.txt
inline constexpr int msgheadfootareas = 824;
inline constexpr int msgnomemory = 938;
inline constexpr int msgvideolimit = 1033;

// windowcommands.txt
inline constexpr int msgnothingtoneaten = 1074;
inline constexpr int msgneatenscore = 1076;
inline constexpr int msgneatenpage = 1077;
inline constexpr int msgplacement = 1105;
inline constexpr int msgemptyinfirstsystem = 1131;
inline constexpr int msgselecttworests = 12960;

// windowfiling.txt
inline constexpr int msgprinting = 204;
inline constexpr int msgcompanylogo = 323;
inline constexpr int msgprintingcopy = 2041;
// The wording for several is msgselectingmany, 213, which frame.txt holds. The two stand in
// different table files, so a change to how a selection is described has to be made in both.
inline constexpr int msgselectingone = 2131;
inline constexpr int msgchangedheading = 36200;
inline constexpr int msgchangedondisk = 36201;
inline constexpr int msgalreadyopenheading = 36202;
inline constexpr int msgalreadyopen = 36203;
inline constexpr int msgownerchange = 36204;

} // namespace sv
