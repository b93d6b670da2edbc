/*
  Horavia - database set-up, schema version 3202.

  Creates every domain, generator, table, index, trigger and
  stored procedure that the client and the admin program use. Run it
  once against a new, empty database (SQL dialect 3, default character
  set UTF8, page size 8192), then load defaults.sql for the
  configuration row:

    isql-fb -q -bail -ch UTF8 -i database/schema.sql  <database>
    isql-fb -q -bail -ch UTF8 -i database/defaults.sql <database>

  Text is UTF8: a column's length counts characters, whatever they are.
  Names that lists are sorted by (users, projects, groups) use the
  collation UNICODE_CI: German order ignoring case, so that "Ärger"
  stands beside "Anton" and "anton" beside "Anton"; comparisons of
  these columns ignore case too (accents count: "Müller" is not
  "Muller"). Its index keys take up to 6 bytes a character; with pages
  of 8 KB an index holds keys of up to 339 such characters, the longest
  indexed name has 60.

  Conventions
  - Key columns end in _NR or _ID and are INTEGER.
  - Flags are CHAR(1) holding Y or N, and every flag defaults to N.
  - Users and projects are never removed once bookings point at them,
    they carry a deleted flag instead. There are no foreign keys on
    purpose: bookings of a missing project are still shown and counted.
*/


/* ------------------------------------------------------------------ */
/* Domains and generators                                               */
/* ------------------------------------------------------------------ */

/* Money amounts (project prices, hourly cost rates, computed prices). */
CREATE DOMAIN TMONEY AS NUMERIC(18,2);

CREATE GENERATOR GEN_USER_NR;       /* USERS.USER_NR                  */
CREATE GENERATOR Gen_USERPROJ_NR;   /* DATA.DATA_NR (booking numbers) */
CREATE GENERATOR Gen_GROUP_NR;      /* GROUPS.GROUP_NR                */
CREATE GENERATOR GEN_SCHUDLE_ID;    /* SCHEDULE.ID                    */
CREATE GENERATOR GEN_SCHEDULE_CHANGES; /* SCHEDULE change counter, below */
CREATE GENERATOR GEN_TODO_ID;       /* TODO.TODO_ID, by trigger       */
CREATE GENERATOR GEN_PRTODO_ID;     /* PROJEKTTODO.PRTODO_ID, trigger */


/* ------------------------------------------------------------------ */
/* Bookings and projects                                                */
/* ------------------------------------------------------------------ */

/* One row per booking: an uninterrupted stretch of one user on one
   project. DATA_MANUELL is a mark, not a flag: NULL, empty, P, X, I, M
   or A. */
CREATE TABLE DATA (
  DATA_NR          INTEGER NOT NULL,
  DATA_USER        INTEGER,
  DATA_PROJ        INTEGER,
  DATA_STATUS      INTEGER,
  DATA_DATE_VON    DATE,
  DATA_ZEIT_VON    TIME,
  DATA_DATE_BIS    DATE,
  DATA_ZEIT_BIS    TIME,
  DATA_CLOSED      CHAR(1) DEFAULT 'N',
  DATA_MANUELL     CHAR(1),
  DATA_TEXT        VARCHAR(250),
  DATA_CHANGEUSER  INTEGER,
  CONSTRAINT PK_DATA PRIMARY KEY (DATA_NR)
);

CREATE INDEX IX_DATA_USER_DATUM ON DATA (DATA_USER, DATA_DATE_VON);
CREATE INDEX IX_DATA_DATUM      ON DATA (DATA_DATE_VON);
CREATE INDEX IX_DATA_PROJ       ON DATA (DATA_PROJ);

/* Projects. PROJ_PREISTYP: 0 per hour, 1 per day, 2 per week. */
CREATE TABLE PROJ (
  PROJ_NR          INTEGER NOT NULL,
  PROJ_NAME        VARCHAR(40) COLLATE UNICODE_CI,
  PROJ_BESCHR      VARCHAR(100),
  PROJ_INACTIV     CHAR(1) DEFAULT 'N',
  PROJ_DELETED     CHAR(1) DEFAULT 'N',
  PROJ_AUSBLEND    CHAR(1) DEFAULT 'N',
  PROJ_TIME_MONTH  INTEGER DEFAULT 0,
  PROJ_TIME_ALL    INTEGER DEFAULT 0,
  PROJ_PREIS       TMONEY DEFAULT 0,
  PROJ_PREISTYP    INTEGER DEFAULT 0,
  PROJ_SUBPROJ     CHAR(1) DEFAULT 'N',
  PROJ_MAINPROJ    INTEGER,
  CONSTRAINT PK_PROJ PRIMARY KEY (PROJ_NR)
);

CREATE INDEX IX_PROJ_NAME ON PROJ (PROJ_NAME);

/* Projects a user books on, with an optional keyboard shortcut text. */
CREATE TABLE USERPROJ (
  USERPROJ_USER_NR   INTEGER NOT NULL,
  USERPROJ_PROJ_NR   INTEGER NOT NULL,
  USERPROJ_SHORTCUT  VARCHAR(40),
  CONSTRAINT PK_USERPROJ PRIMARY KEY (USERPROJ_USER_NR, USERPROJ_PROJ_NR)
);

CREATE INDEX IX_USERPROJ_PROJ ON USERPROJ (USERPROJ_PROJ_NR);


/* ------------------------------------------------------------------ */
/* Users, groups and contacts                                           */
/* ------------------------------------------------------------------ */

/* Employees. USER_STATUS: 0 Abwesend, 1 In Arbeit, 2 Bitte nicht
   stoeren. Working times per weekday MO DI MI DO FR SA SO, breaks in
   minutes. Colours are 0x00BBGGRR. USER_LANGUAGE is copied from
   KONF_OTHER_LANGUAGE; the admin program stores both as a language
   code, "de" or "en". */
CREATE TABLE USERS (
  USER_NR               INTEGER NOT NULL,
  USER_NAME             VARCHAR(30) COLLATE UNICODE_CI,
  USER_NAME_FULL        VARCHAR(60) COLLATE UNICODE_CI,
  USER_PASS             VARCHAR(120),
  USER_GROUP            INTEGER,
  USER_ACTIVE           CHAR(1) DEFAULT 'N',
  USER_KILLED           CHAR(1) DEFAULT 'N',
  USER_DELETED          CHAR(1) DEFAULT 'N',
  USER_DISABLED         CHAR(1) DEFAULT 'N',
  USER_STATUS           INTEGER DEFAULT 0,
  USER_PROJ             INTEGER,
  USER_AZ_MO_VON        TIME,
  USER_AZ_MO_BIS        TIME,
  USER_AZ_DI_VON        TIME,
  USER_AZ_DI_BIS        TIME,
  USER_AZ_MI_VON        TIME,
  USER_AZ_MI_BIS        TIME,
  USER_AZ_DO_VON        TIME,
  USER_AZ_DO_BIS        TIME,
  USER_AZ_FR_VON        TIME,
  USER_AZ_FR_BIS        TIME,
  USER_AZ_SA_VON        TIME,
  USER_AZ_SA_BIS        TIME,
  USER_AZ_SO_VON        TIME,
  USER_AZ_SO_BIS        TIME,
  USER_PAUSE_MO         INTEGER,
  USER_PAUSE_DI         INTEGER,
  USER_PAUSE_MI         INTEGER,
  USER_PAUSE_DO         INTEGER,
  USER_PAUSE_FR         INTEGER,
  USER_PAUSE_SA         INTEGER,
  USER_PAUSE_SO         INTEGER,
  USER_CHANGE_DAYS      INTEGER DEFAULT 0,
  USER_PROJ_ASK_TIME    INTEGER DEFAULT 0,
  USER_LANGUAGE         VARCHAR(20) DEFAULT 'de',
  USER_EVALUATION       CHAR(1) DEFAULT 'N',
  USER_ADMIN            CHAR(1) DEFAULT 'N',
  USER_L_STATADMIN      CHAR(1) DEFAULT 'N',
  USER_CAN_SEE_ALL      CHAR(1) DEFAULT 'N',
  USER_AUTONOTIZ        CHAR(1) DEFAULT 'N',
  USER_AUTONOTIZ2       CHAR(1) DEFAULT 'N',
  USER_COLOR            INTEGER,
  USER_COLORTEXT        INTEGER,
  USER_L_TERMINPLANER   CHAR(1) DEFAULT 'N',
  USER_L_TERMINE        CHAR(1) DEFAULT 'N',
  USER_KALENDERDOCKING  CHAR(1) DEFAULT 'N',
  USER_FAX              CHAR(1) DEFAULT 'N',
  USER_N_STUNDENSATZ    TMONEY DEFAULT 0,
  USER_N_STARTPROJ      INTEGER,
  USER_L_TAGESSOLL      CHAR(1) DEFAULT 'N',
  USER_L_MONATSSOLL     CHAR(1) DEFAULT 'N',
  USER_L_PROJEKTANLAGE  CHAR(1) DEFAULT 'N',
  USER_L_AUTOANMELDUNG  CHAR(1) DEFAULT 'N',
  CONSTRAINT PK_USERS PRIMARY KEY (USER_NR)
);

CREATE INDEX IX_USERS_NAME  ON USERS (USER_NAME);
CREATE INDEX IX_USERS_GROUP ON USERS (USER_GROUP);

/* The running client session of each user: the stamp of its login and when it was last seen
   (server time). Only the session with the current stamp may book or publish; one not seen for
   a while counts as ended (killed process, power cut). */
CREATE TABLE USERSESSIONS (
  SESSION_USER_NR  INTEGER NOT NULL,
  SESSION_STAMP    VARCHAR(38),
  SESSION_SEEN     TIMESTAMP,
  CONSTRAINT PK_USERSESSIONS PRIMARY KEY (SESSION_USER_NR)
);

/* Calendar colour overrides, a non-NULL value replaces the colour of
   the same name in USERS. */
CREATE TABLE USERCOLORS (
  USER_NR         INTEGER NOT NULL,
  USER_COLOR      INTEGER,
  USER_COLORTEXT  INTEGER,
  CONSTRAINT PK_USERCOLORS PRIMARY KEY (USER_NR)
);

/* Groups (departments). The name is unique, the admin program reports
   a failing insert as a duplicate. */
CREATE TABLE GROUPS (
  GROUP_NR    INTEGER NOT NULL,
  GROUP_NAME  VARCHAR(60) COLLATE UNICODE_CI,
  CONSTRAINT PK_GROUPS PRIMARY KEY (GROUP_NR),
  CONSTRAINT UQ_GROUPS_NAME UNIQUE (GROUP_NAME)
);

/* Group GRVS_N_NR sees group GRVS_N_VISNR. Only pairs not implied by
   others are stored, the procedures below follow them transitively. */
CREATE TABLE GROUPSVISIBILITY (
  GRVS_N_NR       INTEGER NOT NULL,
  GRVS_N_VISNR    INTEGER NOT NULL,
  GRVS_TIMESTAMP  TIMESTAMP,
  CONSTRAINT PK_GROUPSVISIBILITY PRIMARY KEY (GRVS_N_NR, GRVS_N_VISNR)
);

/* Contacts: user SHOWUSERS_USER_NR sees user SHOWUSERS_USER_SHOW. */
CREATE TABLE SHOWUSERS (
  SHOWUSERS_USER_NR    INTEGER NOT NULL,
  SHOWUSERS_USER_SHOW  INTEGER NOT NULL,
  CONSTRAINT PK_SHOWUSERS PRIMARY KEY (SHOWUSERS_USER_NR, SHOWUSERS_USER_SHOW)
);
/* The colleague list joins contacts by the user seen. */
CREATE INDEX IX_SHOWUSERS_SHOW ON SHOWUSERS (SHOWUSERS_USER_SHOW);


/* ------------------------------------------------------------------ */
/* Configuration                                                        */
/* ------------------------------------------------------------------ */

/* Exactly one row, KONF_A_INDEX = 1 (see defaults.sql). */
CREATE TABLE KONF (
  KONF_A_INDEX               INTEGER NOT NULL,
  KONF_VERSION               INTEGER,
  KONF_A_FIRMA_NAME1         VARCHAR(40),
  KONF_A_FIRMA_NAME2         VARCHAR(40),
  KONF_A_FIRMA_STRASSE       VARCHAR(40),
  KONF_A_FIRMA_LAND          VARCHAR(2),
  KONF_A_FIRMA_PLZ           VARCHAR(6),
  KONF_A_FIRMA_ORT           VARCHAR(30),
  KONF_A_FIRMA_TEL1          VARCHAR(40),
  KONF_A_FIRMA_TEL2          VARCHAR(40),
  KONF_A_FIRMA_FAX           VARCHAR(40),
  KONF_A_FIRMA_EMAIL         VARCHAR(60),
  KONF_A_FIRMA_UST_NR        VARCHAR(20),
  KONF_A_FIRMA_STEUERNR      VARCHAR(20),
  KONF_USER_AZ_MO_VON        TIME,
  KONF_USER_AZ_MO_BIS        TIME,
  KONF_USER_AZ_DI_VON        TIME,
  KONF_USER_AZ_DI_BIS        TIME,
  KONF_USER_AZ_MI_VON        TIME,
  KONF_USER_AZ_MI_BIS        TIME,
  KONF_USER_AZ_DO_VON        TIME,
  KONF_USER_AZ_DO_BIS        TIME,
  KONF_USER_AZ_FR_VON        TIME,
  KONF_USER_AZ_FR_BIS        TIME,
  KONF_USER_AZ_SA_VON        TIME,
  KONF_USER_AZ_SA_BIS        TIME,
  KONF_USER_AZ_SO_VON        TIME,
  KONF_USER_AZ_SO_BIS        TIME,
  KONF_USER_PAUSE_MO         INTEGER,
  KONF_USER_PAUSE_DI         INTEGER,
  KONF_USER_PAUSE_MI         INTEGER,
  KONF_USER_PAUSE_DO         INTEGER,
  KONF_USER_PAUSE_FR         INTEGER,
  KONF_USER_PAUSE_SA         INTEGER,
  KONF_USER_PAUSE_SO         INTEGER,
  KONF_USER_CHANGE_DAYS      INTEGER,
  KONF_USER_PROJ_ASK_TIME    INTEGER,
  KONF_OTHER_LANGUAGE        VARCHAR(20),
  KONF_L_USER_AUTOANMELDUNG  CHAR(1) DEFAULT 'N',
  KONF_USER_AUTOPAUSE        CHAR(1) DEFAULT 'N',
  KONF_USER_AUTOP1_AB        NUMERIC(18,2),
  KONF_USER_AUTOP2_AB        NUMERIC(18,2),
  KONF_USER_AUTOP3_AB        NUMERIC(18,2),
  KONF_USER_AUTOP1           NUMERIC(18,2),
  KONF_USER_AUTOP2           NUMERIC(18,2),
  KONF_USER_AUTOP3           NUMERIC(18,2),
  KONF_USER_AUTOPFR          CHAR(1) DEFAULT 'N',
  KONF_USER_AUTOPFRM         NUMERIC(18,2),
  KONF_USER_PERSKOSTEN       CHAR(1) DEFAULT 'N',
  KONF_PROJ_TIME_MONTH       INTEGER,
  KONF_PROJ_TIME_ALL         INTEGER,
  KONF_PROJ_TIME_TAG         NUMERIC(18,2),
  KONF_PROJ_TIME_WOCHE       NUMERIC(18,2),
  KONF_PROJ_PREIS            CHAR(1) DEFAULT 'N',
  KONF_PROJ_ZEITSUM          CHAR(1) DEFAULT 'N',
  KONF_PROJ_SUB_PROJ         CHAR(1) DEFAULT 'N',
  KONF_PROJ_SUMGES           CHAR(1) DEFAULT 'N',
  KONF_SINGLEUSER            CHAR(1) DEFAULT 'N',
  KONF_L_SHOW_TAGESZEIT      CHAR(1) DEFAULT 'N',
  KONF_FAX                   CHAR(1) DEFAULT 'N',
  KONF_FAX_DIR               VARCHAR(250),
  KONF_FAX_TIMER             INTEGER,
  KONF_TERMINZEIT            INTEGER,
  KONF_REMINDER              CHAR(1) DEFAULT 'N',
  KONF_TERMINDEFFREI         CHAR(1) DEFAULT 'N',
  CONSTRAINT PK_KONF PRIMARY KEY (KONF_A_INDEX)
);

/* English texts of the client menu, LANG_MASKE = 1 marks menu rows. */
CREATE TABLE LANG (
  LANG_ID     INTEGER NOT NULL,
  LANG_EN     VARCHAR(250),
  LANG_MASKE  CHAR(1),
  CONSTRAINT PK_LANG PRIMARY KEY (LANG_ID)
);


/* ------------------------------------------------------------------ */
/* Messages and to-dos                                                  */
/* ------------------------------------------------------------------ */

/* Internal messages, identified by recipient and time of sending. */
CREATE TABLE MAILS (
  MAILS_USER_NR    INTEGER NOT NULL,
  MAILS_ABSENDER   INTEGER,
  MAILS_TIMESTAMP  TIMESTAMP NOT NULL,
  MAILS_BLOB       BLOB SUB_TYPE TEXT,
  MAILS_GELESEN    CHAR(1) DEFAULT 'N',
  CONSTRAINT PK_MAILS PRIMARY KEY (MAILS_USER_NR, MAILS_TIMESTAMP)
);

CREATE INDEX IX_MAILS_ABSENDER ON MAILS (MAILS_ABSENDER);

/* Personal to-dos. TODO_ID and both time stamps are filled by the
   triggers below, the programs never write them. */
CREATE TABLE TODO (
  TODO_ID               INTEGER NOT NULL,
  TODO_WAS              VARCHAR(4000),
  TODO_USER             INTEGER,
  TODO_EINGESTELLT_VON  INTEGER,
  TODO_BIS_DAT          DATE,
  TODO_BIS_ZEIT         TIME,
  TODO_ERLEDIGT         CHAR(1) DEFAULT 'N',
  TODO_ERL_NOTE         VARCHAR(2000),
  TODO_TIMESTAMP        TIMESTAMP,
  TODO_ERL_TIMESTAMP    TIMESTAMP,
  CONSTRAINT PK_TODO PRIMARY KEY (TODO_ID)
);

CREATE INDEX IX_TODO_USER ON TODO (TODO_USER);

/* Project to-dos, the same shape with a project instead of an
   assignee and without a due time. */
CREATE TABLE PROJEKTTODO (
  PRTODO_ID               INTEGER NOT NULL,
  PRTODO_WAS              VARCHAR(4000),
  PRTODO_PROJEKT          INTEGER,
  PRTODO_EINGESTELLT_VON  INTEGER,
  PRTODO_BIS_DAT          DATE,
  PRTODO_ERLEDIGT         CHAR(1) DEFAULT 'N',
  PRTODO_ERL_NOTE         VARCHAR(2000),
  PRTODO_TIMESTAMP        TIMESTAMP,
  PRTODO_ERL_TIMESTAMP    TIMESTAMP,
  CONSTRAINT PK_PROJEKTTODO PRIMARY KEY (PRTODO_ID)
);

CREATE INDEX IX_PRTODO_PROJEKT ON PROJEKTTODO (PRTODO_PROJEKT);


/* ------------------------------------------------------------------ */
/* Calendar                                                             */
/* ------------------------------------------------------------------ */

/* Appointments. The columns carry no prefix because the calendar maps
   them by name. START and MESSAGE are key words and are written in
   double quotes. RECURRENCEINFO, RESOURCEID and REMINDERRESOURCES hold
   upper-case hex text, two digits per byte (ASCII: in UTF8 the two
   long ones would take four bytes a character and the row would exceed
   Firebird's 64 KB). EVENTTYPE: 0 plain, 1
   series, 3 removed and 4 changed occurrence of a series (2, a computed
   occurrence, is never stored). OBJ_VERSION is the row version for the
   optimistic check, 1 on insert; every change of a row raises it (the
   background reload reads whole only the rows whose version changed).
   ACTUALSTART/ACTUALFINISH: of a series the first start and the last
   end over its occurrences, ACTUALFINISH NULL for an endless one (and
   for one that ends by count only after 100,000 occurrences); of every
   other row its START and FINISH.
   REMINDERRESOURCES keeps each resource's reminder state: a user's
   dismissal gives his entry (own number, else private resource) the
   day as dismiss date; reminders up to that day are dismissed for him.

   The byte strings (integers little-endian; dates are doubles counting
   days since 30 December 1899, the fraction being the time of day,
   all wall-clock times without zone):
   - RESOURCEID: empty (no resource); one resource as its decimal text
     ("7", "-7" for the private resource of user 7); several as the
     list 0x200C (4 bytes), total length (4 bytes), 1 (list tag), the
     count and then each ID as tagged integers. A tagged integer is a
     tag byte and the value: 0 null (no bytes, skipped in the list),
     2 one byte, 3 two, 4 four, 19 eight bytes, signed.
   - REMINDERRESOURCES: version 3 (1 byte), entry count (4), total
     length (4), then per entry: dismiss date (8), resource ID as a
     tagged integer (0 = none), reminder date (8). A date of 0 means
     "not set".
   - RECURRENCEINFO: empty without a pattern, else 40 bytes:
       0 occurrence count (4)      4 day number (4)   8 day type (1)
       9 finish date (8)          17 weekdays (1)    18 periodicity (4)
      22 kind (1)                 23 start date (8)  31 year periodicity (4)
      35 dismiss date (4, whole days, 0 = none)      39 unused, 0
     kind: 0 daily, 1 weekly, 2 monthly, 3 yearly.
     periodicity: every n days (daily), weeks (weekly), months
       (monthly); for yearly the month 1-12, with every n years in
       the year periodicity (1 for the other kinds).
     day type: 0 day, 1 every day, 2 weekday (Mon-Fri), 3 weekend day,
       4 Sunday, 5 Monday ... 10 Saturday. Daily uses 1 (every n days)
       or 2 (every weekday). Monthly and yearly: with 0 the day number
       is the day of the month (months without that day are skipped,
       29 February only in leap years); otherwise it is the ordinal
       1-4 of that kind of day in the month, 5 = the last one.
     weekdays (weekly): bit 0 Sunday, bit 1 Monday ... bit 6 Saturday.
     end: occurrence count > 0 ends after that many occurrences;
       otherwise a finish date > 0 (whole days) is the last day on
       which an occurrence may start; count 0 and finish date 0 is an
       endless series.
     start date: the day of the first occurrence (whole days); START
       gives its time of day and FINISH - START the duration on the
       clock of every occurrence.
   RECURRENCEINDEX of an exception row counts the occurrences the
   pattern generates from 0 (the first occurrence), removed and changed
   ones included. Values that fail these rules (lengths, counts, tags,
   enumerations, ranges) are read as empty. */
CREATE TABLE SCHEDULE (
  ID                 INTEGER NOT NULL,
  PARENTID           INTEGER,
  EVENTTYPE          INTEGER,
  "START"            TIMESTAMP,
  FINISH             TIMESTAMP,
  ACTUALSTART        TIMESTAMP,
  ACTUALFINISH       TIMESTAMP,
  CAPTION            VARCHAR(255),
  LOCATION           VARCHAR(255),
  "MESSAGE"          VARCHAR(4000),
  RECURRENCEINDEX    INTEGER,
  RECURRENCEINFO     VARCHAR(200) CHARACTER SET ASCII,
  RESOURCEID         VARCHAR(8000) CHARACTER SET ASCII,
  REMINDERRESOURCES  VARCHAR(8000) CHARACTER SET ASCII,
  REMINDERDATE       TIMESTAMP,
  REMINDERMINUTES    INTEGER,
  LABELCOLOR         INTEGER,
  STATE              INTEGER,
  OPTIONS            INTEGER,
  USERID             INTEGER,
  OBJ_VERSION        INTEGER DEFAULT 1,
  CONSTRAINT PK_SCHEDULE PRIMARY KEY (ID)
);

CREATE INDEX IX_SCHEDULE_PARENT ON SCHEDULE (PARENTID);


/* ------------------------------------------------------------------ */
/* Triggers                                                             */
/* ------------------------------------------------------------------ */

SET TERM ^ ;

/* New to-dos get their number and their time of entry. A to-do that
   becomes done gets its time of completion, one that is opened again
   loses it. */
CREATE TRIGGER TODO_BI FOR TODO
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.TODO_ID IS NULL) THEN
    NEW.TODO_ID = GEN_ID(GEN_TODO_ID, 1);
  IF (NEW.TODO_ERLEDIGT IS NULL) THEN
    NEW.TODO_ERLEDIGT = 'N';
  IF (NEW.TODO_TIMESTAMP IS NULL) THEN
    NEW.TODO_TIMESTAMP = CURRENT_TIMESTAMP;
  IF (NEW.TODO_ERLEDIGT = 'Y' AND NEW.TODO_ERL_TIMESTAMP IS NULL) THEN
    NEW.TODO_ERL_TIMESTAMP = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER TODO_BU FOR TODO
ACTIVE BEFORE UPDATE POSITION 0
AS
BEGIN
  IF (NEW.TODO_ERLEDIGT = 'Y') THEN
  BEGIN
    IF (OLD.TODO_ERLEDIGT IS DISTINCT FROM 'Y' OR NEW.TODO_ERL_TIMESTAMP IS NULL) THEN
      NEW.TODO_ERL_TIMESTAMP = CURRENT_TIMESTAMP;
  END
  ELSE
    NEW.TODO_ERL_TIMESTAMP = NULL;
END^

CREATE TRIGGER PROJEKTTODO_BI FOR PROJEKTTODO
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.PRTODO_ID IS NULL) THEN
    NEW.PRTODO_ID = GEN_ID(GEN_PRTODO_ID, 1);
  IF (NEW.PRTODO_ERLEDIGT IS NULL) THEN
    NEW.PRTODO_ERLEDIGT = 'N';
  IF (NEW.PRTODO_TIMESTAMP IS NULL) THEN
    NEW.PRTODO_TIMESTAMP = CURRENT_TIMESTAMP;
  IF (NEW.PRTODO_ERLEDIGT = 'Y' AND NEW.PRTODO_ERL_TIMESTAMP IS NULL) THEN
    NEW.PRTODO_ERL_TIMESTAMP = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER PROJEKTTODO_BU FOR PROJEKTTODO
ACTIVE BEFORE UPDATE POSITION 0
AS
BEGIN
  IF (NEW.PRTODO_ERLEDIGT = 'Y') THEN
  BEGIN
    IF (OLD.PRTODO_ERLEDIGT IS DISTINCT FROM 'Y' OR NEW.PRTODO_ERL_TIMESTAMP IS NULL) THEN
      NEW.PRTODO_ERL_TIMESTAMP = CURRENT_TIMESTAMP;
  END
  ELSE
    NEW.PRTODO_ERL_TIMESTAMP = NULL;
END^

/* Every write to SCHEDULE counts up GEN_SCHEDULE_CHANGES, so that a
   workstation's background load finds out with one read whether the
   calendar may have changed. The count rises before the writer commits;
   the client counts up once more after its commit, so a load that read
   the new count before the change became visible sees another one. */
CREATE TRIGGER SCHEDULE_CHANGED FOR SCHEDULE
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
  DECLARE COUNTER BIGINT;
BEGIN
  COUNTER = GEN_ID(GEN_SCHEDULE_CHANGES, 1);
END^

SET TERM ; ^


/* ------------------------------------------------------------------ */
/* Stored procedures                                                    */
/* ------------------------------------------------------------------ */

/*
  Hours and money are NUMERIC(18,2). Booked time of a row is
  ((DATA_DATE_BIS - DATA_DATE_VON) * 86400 + (DATA_ZEIT_BIS - DATA_ZEIT_VON))
  seconds. A day D holds the bookings with DATA_DATE_VON = D, and a range
  von..bis holds the bookings with DATA_DATE_VON >= von and
  DATA_DATE_BIS <= bis, the same filter the programs use for their own
  sums.

  Break deduction (automatic pause)
  ---------------------------------
  It is worked out per day and only when KONF_USER_AUTOPAUSE = Y,
  otherwise it is 0 everywhere.

  1. Worked time W of the day = sum of the booked time of its bookings.
     Booked break B = time from the first start to the last end of the
     day minus W (gaps between bookings), never below 0.
  2. Required break R in minutes:
     - on a Friday with KONF_USER_AUTOPFR = Y it is KONF_USER_AUTOPFRM,
       whatever the hours (the Friday rule replaces the stages),
     - on other days, and on Fridays without that flag, it is the
       minutes KONF_USER_AUTOPn of the highest stage whose threshold
       KONF_USER_AUTOPn_AB (hours) is reached by W, a stage whose
       threshold is 0 or empty is unused, and no stage reached gives 0.
  3. Deduction of the day = R minus B, at least 0 and at most W. A break
     that was booked as a gap therefore counts in full, only the
     missing part is deducted.
  4. Over a range the deductions of its days are added up. Minutes are
     kept exact per day, hours are rounded to two places at the end.

  The company-wide statistics (PROZ_DAY_STAT, PROZ_PROJ_STAT,
  PROZ_PERIOD_STAT, PROZ_DAY_USER, PROZ_GROUP_STAT) leave out bookings
  of projects hidden from evaluations (PROJ_AUSBLEND = Y), and work out
  hours, booked break and deduction from the remaining bookings.
  PROZ_BREAKTIME serves the client, whose own sums take every booking,
  and therefore looks at every booking.

  With pause = Y the statistics report STUNDEN net of the deduction,
  otherwise gross and with a deduction of 0. Costs are the reported
  hours times USER_N_STUNDENSATZ. OUT_TOTAL, OUT_KOSTENGESAMT and the
  total columns of the pause are running totals over the rows already
  returned, so the last row carries the totals of the whole result.
*/

SET TERM ^ ;

/* Helper: the hidden projects (PROJ_AUSBLEND = Y) for PROZ_TAGESWERTE, read
   once per evaluation. LISTE has the form ,3,17,; it is '*' when the list
   would not fit, so that each booking's project is looked up instead.
   MASKE has bit n & 63 set for every hidden number n: a booking whose bit
   is clear is visible without a look at the list. */
CREATE PROCEDURE PROZ_AUSGEBLENDETE
RETURNS (
  LISTE  VARCHAR(8000),
  MASKE  BIGINT)
AS
DECLARE VARIABLE NR INTEGER;
BEGIN
  LISTE = ',';
  MASKE = 0;
  FOR SELECT PROJ_NR FROM PROJ WHERE PROJ_AUSBLEND = 'Y' INTO :NR
  DO
  BEGIN
    IF (CHAR_LENGTH(LISTE) + 12 > 8000) THEN
    BEGIN
      LISTE = '*';
      MASKE = -1;
      SUSPEND;
      EXIT;
    END
    LISTE = LISTE || NR || ',';
    MASKE = BIN_OR(MASKE, BIN_SHL(1, BIN_AND(NR, 63)));
  END
  SUSPEND;
END^

/* Helper: the rule of the break deduction from the first configuration
   row; AUTOPAUSE is N without one. */
CREATE PROCEDURE PROZ_PAUSENREGEL
RETURNS (
  AUTOPAUSE  CHAR(1),
  AB1        NUMERIC(18,2),
  AB2        NUMERIC(18,2),
  AB3        NUMERIC(18,2),
  MIN1       NUMERIC(18,2),
  MIN2       NUMERIC(18,2),
  MIN3       NUMERIC(18,2),
  FREITAG    CHAR(1),
  FREIT_MIN  NUMERIC(18,2))
AS
BEGIN
  AUTOPAUSE = 'N';
  SELECT k.KONF_USER_AUTOPAUSE,
         k.KONF_USER_AUTOP1_AB, k.KONF_USER_AUTOP2_AB, k.KONF_USER_AUTOP3_AB,
         k.KONF_USER_AUTOP1, k.KONF_USER_AUTOP2, k.KONF_USER_AUTOP3,
         k.KONF_USER_AUTOPFR, k.KONF_USER_AUTOPFRM
    FROM KONF k
   WHERE k.KONF_A_INDEX = 1
    INTO :AUTOPAUSE, :AB1, :AB2, :AB3, :MIN1, :MIN2, :MIN3, :FREITAG, :FREIT_MIN;
  SUSPEND;
END^

/* Helper: the break deduction of one day in minutes (steps 2 and 3
   above) from its worked and booked break seconds, under the rule of
   PROZ_PAUSENREGEL. */
CREATE FUNCTION PROZ_ABZUG (
  TAG         DATE,
  ARBEIT_SEK  NUMERIC(18,3),
  PAUSE_SEK   NUMERIC(18,3),
  AUTOPAUSE   CHAR(1),
  AB1         NUMERIC(18,2),
  AB2         NUMERIC(18,2),
  AB3         NUMERIC(18,2),
  MIN1        NUMERIC(18,2),
  MIN2        NUMERIC(18,2),
  MIN3        NUMERIC(18,2),
  FREITAG     CHAR(1),
  FREIT_MIN   NUMERIC(18,2))
RETURNS NUMERIC(18,4)
AS
DECLARE VARIABLE STUFE      NUMERIC(18,2);
DECLARE VARIABLE SOLL_MIN   NUMERIC(18,4);
DECLARE VARIABLE ABZUG_MIN  NUMERIC(18,4);
BEGIN
  IF (AUTOPAUSE IS DISTINCT FROM 'Y' OR NOT ARBEIT_SEK > 0) THEN
    RETURN 0;
  SOLL_MIN = 0;
  IF (FREITAG = 'Y' AND EXTRACT(WEEKDAY FROM TAG) = 5) THEN
    SOLL_MIN = COALESCE(FREIT_MIN, 0);
  ELSE
  BEGIN
    STUFE = 0;
    IF (AB1 > 0 AND ARBEIT_SEK >= AB1 * 3600 AND AB1 >= STUFE) THEN
    BEGIN
      STUFE = AB1;
      SOLL_MIN = COALESCE(MIN1, 0);
    END
    IF (AB2 > 0 AND ARBEIT_SEK >= AB2 * 3600 AND AB2 >= STUFE) THEN
    BEGIN
      STUFE = AB2;
      SOLL_MIN = COALESCE(MIN2, 0);
    END
    IF (AB3 > 0 AND ARBEIT_SEK >= AB3 * 3600 AND AB3 >= STUFE) THEN
    BEGIN
      STUFE = AB3;
      SOLL_MIN = COALESCE(MIN3, 0);
    END
  END
  ABZUG_MIN = SOLL_MIN - PAUSE_SEK / 60;
  IF (ABZUG_MIN < 0) THEN
    ABZUG_MIN = 0;
  IF (ABZUG_MIN * 60 > ARBEIT_SEK) THEN
    ABZUG_MIN = ARBEIT_SEK / 60;
  RETURN ABZUG_MIN;
END^

/* Helper: one row per user and day within von..bis that has bookings,
   with worked seconds, booked break in seconds and the break deduction
   in minutes; for user USR by date, or with USR NULL for every user in
   no particular order. AUSGEBLENDET and MASKE leave out the bookings of
   hidden projects: AUSGEBLENDET NULL keeps every booking, otherwise both
   are those of PROZ_AUSGEBLENDETE. The bit test passes most bookings at
   once and the list decides the rest; a look-up of every booking's
   project would cost more than reading the bookings. */
CREATE PROCEDURE PROZ_TAGESWERTE (
  USR           INTEGER,
  VON           DATE,
  BIS           DATE,
  AUSGEBLENDET  VARCHAR(8000),
  MASKE         BIGINT)
RETURNS (
  NR          INTEGER,
  TAG         DATE,
  ARBEIT_SEK  NUMERIC(18,3),
  PAUSE_SEK   NUMERIC(18,3),
  ABZUG_MIN   NUMERIC(18,4))
AS
DECLARE VARIABLE AUTOPAUSE  CHAR(1);
DECLARE VARIABLE AB1        NUMERIC(18,2);
DECLARE VARIABLE AB2        NUMERIC(18,2);
DECLARE VARIABLE AB3        NUMERIC(18,2);
DECLARE VARIABLE MIN1       NUMERIC(18,2);
DECLARE VARIABLE MIN2       NUMERIC(18,2);
DECLARE VARIABLE MIN3       NUMERIC(18,2);
DECLARE VARIABLE FREITAG    CHAR(1);
DECLARE VARIABLE FREIT_MIN  NUMERIC(18,2);
DECLARE VARIABLE ERSTER     TIMESTAMP;
DECLARE VARIABLE LETZTER    TIMESTAMP;
BEGIN
  SELECT AUTOPAUSE, AB1, AB2, AB3, MIN1, MIN2, MIN3, FREITAG, FREIT_MIN
    FROM PROZ_PAUSENREGEL
    INTO :AUTOPAUSE, :AB1, :AB2, :AB3, :MIN1, :MIN2, :MIN3, :FREITAG, :FREIT_MIN;

  IF (USR IS NOT NULL) THEN
    FOR SELECT d.DATA_USER, d.DATA_DATE_VON,
               SUM((d.DATA_DATE_BIS - d.DATA_DATE_VON) * 86400
                   + (d.DATA_ZEIT_BIS - d.DATA_ZEIT_VON)),
               MIN(d.DATA_DATE_VON + d.DATA_ZEIT_VON),
               MAX(d.DATA_DATE_BIS + d.DATA_ZEIT_BIS)
          FROM DATA d
         WHERE d.DATA_USER = :USR
           AND d.DATA_DATE_VON >= :VON
           AND d.DATA_DATE_VON <= :BIS
           AND d.DATA_DATE_BIS <= :BIS
           AND (:AUSGEBLENDET IS NULL
                OR BIN_AND(:MASKE, BIN_SHL(1, BIN_AND(d.DATA_PROJ, 63))) = 0
                OR (:AUSGEBLENDET = '*'
                    AND NOT EXISTS (SELECT 1 FROM PROJ p
                                     WHERE p.PROJ_NR = d.DATA_PROJ AND p.PROJ_AUSBLEND = 'Y'))
                OR (:AUSGEBLENDET <> '*'
                    AND COALESCE(POSITION(',' || d.DATA_PROJ || ',' IN :AUSGEBLENDET), 0) = 0))
         GROUP BY d.DATA_USER, d.DATA_DATE_VON
         -- One user's days in date order straight from the user/date index; without the plan a
         -- database whose index statistics date from its empty start walks every user's rows.
         PLAN (D ORDER IX_DATA_USER_DATUM INDEX (IX_DATA_USER_DATUM))
         ORDER BY d.DATA_USER, d.DATA_DATE_VON
          INTO :NR, :TAG, :ARBEIT_SEK, :ERSTER, :LETZTER
    DO
    BEGIN
      ARBEIT_SEK = COALESCE(ARBEIT_SEK, 0);
      PAUSE_SEK = MAXVALUE(COALESCE(DATEDIFF(MILLISECOND FROM ERSTER TO LETZTER) / 1000.000
                                    - ARBEIT_SEK, 0), 0);
      ABZUG_MIN = PROZ_ABZUG(TAG, ARBEIT_SEK, PAUSE_SEK, AUTOPAUSE, AB1, AB2, AB3, MIN1, MIN2,
                             MIN3, FREITAG, FREIT_MIN);
      SUSPEND;
    END
  ELSE
    /* Every user's bookings of the range at once from the date index:
       one pass instead of one index search per user. */
    FOR SELECT d.DATA_USER, d.DATA_DATE_VON,
               SUM((d.DATA_DATE_BIS - d.DATA_DATE_VON) * 86400
                   + (d.DATA_ZEIT_BIS - d.DATA_ZEIT_VON)),
               MIN(d.DATA_DATE_VON + d.DATA_ZEIT_VON),
               MAX(d.DATA_DATE_BIS + d.DATA_ZEIT_BIS)
          FROM DATA d
         WHERE d.DATA_DATE_VON >= :VON
           AND d.DATA_DATE_VON <= :BIS
           AND d.DATA_DATE_BIS <= :BIS
           AND (:AUSGEBLENDET IS NULL
                OR BIN_AND(:MASKE, BIN_SHL(1, BIN_AND(d.DATA_PROJ, 63))) = 0
                OR (:AUSGEBLENDET = '*'
                    AND NOT EXISTS (SELECT 1 FROM PROJ p
                                     WHERE p.PROJ_NR = d.DATA_PROJ AND p.PROJ_AUSBLEND = 'Y'))
                OR (:AUSGEBLENDET <> '*'
                    AND COALESCE(POSITION(',' || d.DATA_PROJ || ',' IN :AUSGEBLENDET), 0) = 0))
         GROUP BY d.DATA_USER, d.DATA_DATE_VON
         PLAN SORT (D INDEX (IX_DATA_DATUM))
          INTO :NR, :TAG, :ARBEIT_SEK, :ERSTER, :LETZTER
    DO
    BEGIN
      ARBEIT_SEK = COALESCE(ARBEIT_SEK, 0);
      PAUSE_SEK = MAXVALUE(COALESCE(DATEDIFF(MILLISECOND FROM ERSTER TO LETZTER) / 1000.000
                                    - ARBEIT_SEK, 0), 0);
      ABZUG_MIN = PROZ_ABZUG(TAG, ARBEIT_SEK, PAUSE_SEK, AUTOPAUSE, AB1, AB2, AB3, MIN1, MIN2,
                             MIN3, FREITAG, FREIT_MIN);
      SUSPEND;
    END
END^

/* Break hours to deduct for user USR over von..bis, always one row,
   0 when the automatic pause is off. */
CREATE PROCEDURE PROZ_BREAKTIME (
  USR  INTEGER,
  VON  DATE,
  BIS  DATE)
RETURNS (
  OUT_PAUSENABZUG  NUMERIC(18,2))
AS
DECLARE VARIABLE MINUTEN NUMERIC(18,4);
BEGIN
  SELECT SUM(t.ABZUG_MIN)
    FROM PROZ_TAGESWERTE(:USR, :VON, :BIS, NULL, NULL) t
    INTO :MINUTEN;
  OUT_PAUSENABZUG = CAST(COALESCE(MINUTEN, 0) / 60 AS NUMERIC(18,2));
  SUSPEND;
END^

/* One day of the company: a row per evaluated user with bookings that
   day, by user name. OUT_PAUSETAG is the deduction of the user in minutes,
   OUT_PAUSENABZUG the running total of the deductions in hours. */
CREATE PROCEDURE PROZ_DAY_STAT (
  DATUM  DATE,
  PAUSE  CHAR(1))
RETURNS (
  USER_NAME         VARCHAR(30) COLLATE UNICODE_CI,
  USER_NAMEFULL     VARCHAR(60) COLLATE UNICODE_CI,
  STUNDEN           NUMERIC(18,2),
  OUT_KOSTEN        NUMERIC(18,2),
  OUT_PAUSETAG      NUMERIC(18,2),
  OUT_TOTAL         NUMERIC(18,2),
  OUT_KOSTENGESAMT  NUMERIC(18,2),
  OUT_PAUSENABZUG   NUMERIC(18,2))
AS
DECLARE VARIABLE SATZ     NUMERIC(18,2);
DECLARE VARIABLE SEKUNDEN NUMERIC(18,3);
DECLARE VARIABLE MINUTEN  NUMERIC(18,4);
DECLARE VARIABLE AUSGEBLENDET VARCHAR(8000);
DECLARE VARIABLE MASKE BIGINT;
DECLARE VARIABLE SUMME_SEK    NUMERIC(18,4);
DECLARE VARIABLE SUMME_KOSTEN NUMERIC(18,6);
DECLARE VARIABLE SUMME_MIN    NUMERIC(18,4);
BEGIN
  SELECT LISTE, MASKE FROM PROZ_AUSGEBLENDETE INTO :AUSGEBLENDET, :MASKE;
  OUT_TOTAL = 0;
  OUT_KOSTENGESAMT = 0;
  OUT_PAUSENABZUG = 0;
  SUMME_SEK = 0;
  SUMME_KOSTEN = 0;
  SUMME_MIN = 0;
  /* The day's bookings of every user in one pass, then the users. Every figure comes from the
     exact seconds and is rounded once; the running totals add exact values. */
  FOR SELECT u.USER_NAME, u.USER_NAME_FULL, COALESCE(u.USER_N_STUNDENSATZ, 0),
             t.ARBEIT_SEK, t.ABZUG_MIN
        FROM PROZ_TAGESWERTE(NULL, :DATUM, :DATUM, :AUSGEBLENDET, :MASKE) t
        JOIN USERS u ON u.USER_NR = t.NR
       WHERE u.USER_DELETED = 'N'
         AND u.USER_EVALUATION = 'Y'
       ORDER BY u.USER_NAME, u.USER_NR
        INTO :USER_NAME, :USER_NAMEFULL, :SATZ, :SEKUNDEN, :MINUTEN
  DO
  BEGIN
    IF (PAUSE IS DISTINCT FROM 'Y' OR MINUTEN IS NULL) THEN
      MINUTEN = 0;
    STUNDEN = CAST((SEKUNDEN - MINUTEN * 60) / 3600 AS NUMERIC(18,2));
    OUT_KOSTEN = CAST((SEKUNDEN - MINUTEN * 60) * SATZ / 3600 AS NUMERIC(18,2));
    OUT_PAUSETAG = CAST(MINUTEN AS NUMERIC(18,2));
    SUMME_SEK = SUMME_SEK + SEKUNDEN - MINUTEN * 60;
    SUMME_KOSTEN = SUMME_KOSTEN + (SEKUNDEN - MINUTEN * 60) * SATZ / 3600;
    SUMME_MIN = SUMME_MIN + MINUTEN;
    OUT_TOTAL = CAST(SUMME_SEK / 3600 AS NUMERIC(18,2));
    OUT_KOSTENGESAMT = CAST(SUMME_KOSTEN AS NUMERIC(18,2));
    OUT_PAUSENABZUG = CAST(SUMME_MIN / 60 AS NUMERIC(18,2));
    SUSPEND;
  END
END^

/* One user on one day: a row per project by project name, hours
   gross (breaks are not split over projects), OUT_TOTAL running. The
   pause argument is accepted for the common call form only. */
CREATE PROCEDURE PROZ_PROJ_STAT (
  USR    INTEGER,
  DATUM  DATE,
  PAUSE  CHAR(1))
RETURNS (
  PROJ_NAME   VARCHAR(40) COLLATE UNICODE_CI,
  STUNDEN     NUMERIC(18,2),
  OUT_KOSTEN  NUMERIC(18,2),
  OUT_TOTAL   NUMERIC(18,2))
AS
DECLARE VARIABLE SATZ     NUMERIC(18,2);
DECLARE VARIABLE SEKUNDEN NUMERIC(18,3);
DECLARE VARIABLE SUMME_SEK NUMERIC(18,3);
BEGIN
  SATZ = 0;
  SUMME_SEK = 0;
  SELECT COALESCE(u.USER_N_STUNDENSATZ, 0)
    FROM USERS u
   WHERE u.USER_NR = :USR
    INTO :SATZ;
  OUT_TOTAL = 0;
  FOR SELECT p.PROJ_NAME,
             SUM((d.DATA_DATE_BIS - d.DATA_DATE_VON) * 86400
                 + (d.DATA_ZEIT_BIS - d.DATA_ZEIT_VON))
        FROM DATA d
        LEFT JOIN PROJ p ON p.PROJ_NR = d.DATA_PROJ
       WHERE d.DATA_USER = :USR
         AND d.DATA_DATE_VON = :DATUM
         AND d.DATA_DATE_BIS <= :DATUM
         AND COALESCE(p.PROJ_AUSBLEND, 'N') <> 'Y'
       GROUP BY d.DATA_PROJ, p.PROJ_NAME
       ORDER BY p.PROJ_NAME, d.DATA_PROJ
        INTO :PROJ_NAME, :SEKUNDEN
  DO
  BEGIN
    SEKUNDEN = COALESCE(SEKUNDEN, 0);
    STUNDEN = CAST(SEKUNDEN / 3600 AS NUMERIC(18,2));
    OUT_KOSTEN = CAST(SEKUNDEN * SATZ / 3600 AS NUMERIC(18,2));
    SUMME_SEK = SUMME_SEK + SEKUNDEN;
    OUT_TOTAL = CAST(SUMME_SEK / 3600 AS NUMERIC(18,2));
    SUSPEND;
  END
END^

/* A period of the company: a row per evaluated user with bookings in
   von..bis, by user name. OUT_PAUSENABZUG is the deduction of the user
   in hours, OUT_PAUSEGES its running total. */
CREATE PROCEDURE PROZ_PERIOD_STAT (
  VON    DATE,
  BIS    DATE,
  PAUSE  CHAR(1))
RETURNS (
  USER_NAME         VARCHAR(30) COLLATE UNICODE_CI,
  USER_NAMEFULL     VARCHAR(60) COLLATE UNICODE_CI,
  STUNDEN           NUMERIC(18,2),
  OUT_TOTAL         NUMERIC(18,2),
  OUT_KOSTEN        NUMERIC(18,2),
  OUT_KOSTENGESAMT  NUMERIC(18,2),
  OUT_PAUSENABZUG   NUMERIC(18,2),
  OUT_PAUSEGES      NUMERIC(18,2))
AS
DECLARE VARIABLE USR      INTEGER;
DECLARE VARIABLE SATZ     NUMERIC(18,2);
DECLARE VARIABLE SEKUNDEN NUMERIC(18,3);
DECLARE VARIABLE MINUTEN  NUMERIC(18,4);
DECLARE VARIABLE AUSGEBLENDET VARCHAR(8000);
DECLARE VARIABLE MASKE BIGINT;
DECLARE VARIABLE SUMME_SEK    NUMERIC(18,4);
DECLARE VARIABLE SUMME_KOSTEN NUMERIC(18,6);
DECLARE VARIABLE SUMME_MIN    NUMERIC(18,4);
BEGIN
  SELECT LISTE, MASKE FROM PROZ_AUSGEBLENDETE INTO :AUSGEBLENDET, :MASKE;
  OUT_TOTAL = 0;
  OUT_KOSTENGESAMT = 0;
  OUT_PAUSEGES = 0;
  SUMME_SEK = 0;
  SUMME_KOSTEN = 0;
  SUMME_MIN = 0;
  FOR SELECT u.USER_NR, u.USER_NAME, u.USER_NAME_FULL,
             COALESCE(u.USER_N_STUNDENSATZ, 0)
        FROM USERS u
       WHERE u.USER_DELETED = 'N'
         AND u.USER_EVALUATION = 'Y'
       ORDER BY u.USER_NAME, u.USER_NR
        INTO :USR, :USER_NAME, :USER_NAMEFULL, :SATZ
  DO
  BEGIN
    SEKUNDEN = NULL;
    MINUTEN = NULL;
    SELECT SUM(t.ARBEIT_SEK), SUM(t.ABZUG_MIN)
      FROM PROZ_TAGESWERTE(:USR, :VON, :BIS, :AUSGEBLENDET, :MASKE) t
      INTO :SEKUNDEN, :MINUTEN;
    IF (SEKUNDEN IS NOT NULL) THEN
    BEGIN
      IF (PAUSE IS DISTINCT FROM 'Y' OR MINUTEN IS NULL) THEN
        MINUTEN = 0;
      /* Each figure from the exact seconds, rounded once; the totals add exact values. */
      STUNDEN = CAST((SEKUNDEN - MINUTEN * 60) / 3600 AS NUMERIC(18,2));
      OUT_KOSTEN = CAST((SEKUNDEN - MINUTEN * 60) * SATZ / 3600 AS NUMERIC(18,2));
      OUT_PAUSENABZUG = CAST(MINUTEN / 60 AS NUMERIC(18,2));
      SUMME_SEK = SUMME_SEK + SEKUNDEN - MINUTEN * 60;
      SUMME_KOSTEN = SUMME_KOSTEN + (SEKUNDEN - MINUTEN * 60) * SATZ / 3600;
      SUMME_MIN = SUMME_MIN + MINUTEN;
      OUT_TOTAL = CAST(SUMME_SEK / 3600 AS NUMERIC(18,2));
      OUT_KOSTENGESAMT = CAST(SUMME_KOSTEN AS NUMERIC(18,2));
      OUT_PAUSEGES = CAST(SUMME_MIN / 60 AS NUMERIC(18,2));
      SUSPEND;
    END
  END
END^

/* One user over von..bis: a row per day with bookings, by date.
   OUT_PROJEKT lists the names of the day's projects by project
   number, PAUSE is the booked break in hours, OUT_PAUSETAG the
   deduction in minutes, OUT_SOLL the target hours of the weekday from
   the working times of the user, OUT_DIFFERENZ = STUNDEN - OUT_SOLL.
   OUT_TOTAL, OUT_KOSTENGESAMT and OUT_PAUSENABZUG (hours) are running
   totals. The pause argument is called IN_PAUSE because PAUSE names an
   output. */
CREATE PROCEDURE PROZ_DAY_USER (
  USR       INTEGER,
  VON       DATE,
  BIS       DATE,
  IN_PAUSE  CHAR(1))
RETURNS (
  DATA_DATE_VON     DATE,
  OUT_PROJEKT       VARCHAR(500),
  STUNDEN           NUMERIC(18,2),
  PAUSE             NUMERIC(18,2),
  OUT_PAUSETAG      NUMERIC(18,2),
  OUT_SOLL          NUMERIC(18,2),
  OUT_DIFFERENZ     NUMERIC(18,2),
  OUT_KOSTEN        NUMERIC(18,2),
  OUT_TOTAL         NUMERIC(18,2),
  OUT_KOSTENGESAMT  NUMERIC(18,2),
  OUT_PAUSENABZUG   NUMERIC(18,2))
AS
DECLARE VARIABLE SATZ      NUMERIC(18,2);
DECLARE VARIABLE SEKUNDEN  NUMERIC(18,3);
DECLARE VARIABLE PAUSE_SEK NUMERIC(18,3);
DECLARE VARIABLE MINUTEN   NUMERIC(18,4);
DECLARE VARIABLE SOLL_MIN  NUMERIC(18,4);
DECLARE VARIABLE MO_VON TIME;
DECLARE VARIABLE MO_BIS TIME;
DECLARE VARIABLE DI_VON TIME;
DECLARE VARIABLE DI_BIS TIME;
DECLARE VARIABLE MI_VON TIME;
DECLARE VARIABLE MI_BIS TIME;
DECLARE VARIABLE DO_VON TIME;
DECLARE VARIABLE DO_BIS TIME;
DECLARE VARIABLE FR_VON TIME;
DECLARE VARIABLE FR_BIS TIME;
DECLARE VARIABLE SA_VON TIME;
DECLARE VARIABLE SA_BIS TIME;
DECLARE VARIABLE SO_VON TIME;
DECLARE VARIABLE SO_BIS TIME;
DECLARE VARIABLE P_MO INTEGER;
DECLARE VARIABLE P_DI INTEGER;
DECLARE VARIABLE P_MI INTEGER;
DECLARE VARIABLE P_DO INTEGER;
DECLARE VARIABLE P_FR INTEGER;
DECLARE VARIABLE P_SA INTEGER;
DECLARE VARIABLE P_SO INTEGER;
DECLARE VARIABLE AUTOPAUSE  CHAR(1);
DECLARE VARIABLE AB1        NUMERIC(18,2);
DECLARE VARIABLE AB2        NUMERIC(18,2);
DECLARE VARIABLE AB3        NUMERIC(18,2);
DECLARE VARIABLE MIN1       NUMERIC(18,2);
DECLARE VARIABLE MIN2       NUMERIC(18,2);
DECLARE VARIABLE MIN3       NUMERIC(18,2);
DECLARE VARIABLE FREITAG    CHAR(1);
DECLARE VARIABLE FREIT_MIN  NUMERIC(18,2);
DECLARE VARIABLE TAG        DATE;
DECLARE VARIABLE SEK        NUMERIC(18,3);
DECLARE VARIABLE ERSTER     TIMESTAMP;
DECLARE VARIABLE LETZTER    TIMESTAMP;
DECLARE VARIABLE TAG_ERSTER TIMESTAMP;
DECLARE VARIABLE TAG_LETZTER TIMESTAMP;
DECLARE VARIABLE PNAME      VARCHAR(40);
DECLARE VARIABLE SUMME_SEK    NUMERIC(18,4);
DECLARE VARIABLE SUMME_KOSTEN NUMERIC(18,6);
DECLARE VARIABLE SUMME_MIN    NUMERIC(18,4);
/* The user's bookings read once, summed per day and project with their
   first start and last end, the project joined for its name and its
   visibility: the rows of a day follow one another, by project number
   (the order of the grouping sort, which the nested-loop join keeps; a
   hash join would not). */
DECLARE TEILE CURSOR FOR (
  SELECT g.TAG, g.SEK, g.ERSTER, g.LETZTER, p.PROJ_NAME
    FROM (SELECT d.DATA_DATE_VON AS TAG, d.DATA_PROJ AS PR,
                 SUM((d.DATA_DATE_BIS - d.DATA_DATE_VON) * 86400
                     + (d.DATA_ZEIT_BIS - d.DATA_ZEIT_VON)) AS SEK,
                 MIN(d.DATA_DATE_VON + d.DATA_ZEIT_VON) AS ERSTER,
                 MAX(d.DATA_DATE_BIS + d.DATA_ZEIT_BIS) AS LETZTER
            FROM DATA d
           WHERE d.DATA_USER = :USR
             AND d.DATA_DATE_VON >= :VON
             AND d.DATA_DATE_VON <= :BIS
             AND d.DATA_DATE_BIS <= :BIS
           GROUP BY d.DATA_DATE_VON, d.DATA_PROJ) g
    LEFT JOIN PROJ p ON p.PROJ_NR = g.PR
   WHERE COALESCE(p.PROJ_AUSBLEND, 'N') <> 'Y'
   PLAN JOIN (SORT (G D INDEX (IX_DATA_USER_DATUM)), P INDEX (PK_PROJ)));
BEGIN
  SELECT AUTOPAUSE, AB1, AB2, AB3, MIN1, MIN2, MIN3, FREITAG, FREIT_MIN
    FROM PROZ_PAUSENREGEL
    INTO :AUTOPAUSE, :AB1, :AB2, :AB3, :MIN1, :MIN2, :MIN3, :FREITAG, :FREIT_MIN;
  SATZ = 0;
  SELECT COALESCE(u.USER_N_STUNDENSATZ, 0),
         u.USER_AZ_MO_VON, u.USER_AZ_MO_BIS, u.USER_AZ_DI_VON, u.USER_AZ_DI_BIS,
         u.USER_AZ_MI_VON, u.USER_AZ_MI_BIS, u.USER_AZ_DO_VON, u.USER_AZ_DO_BIS,
         u.USER_AZ_FR_VON, u.USER_AZ_FR_BIS, u.USER_AZ_SA_VON, u.USER_AZ_SA_BIS,
         u.USER_AZ_SO_VON, u.USER_AZ_SO_BIS,
         u.USER_PAUSE_MO, u.USER_PAUSE_DI, u.USER_PAUSE_MI, u.USER_PAUSE_DO,
         u.USER_PAUSE_FR, u.USER_PAUSE_SA, u.USER_PAUSE_SO
    FROM USERS u
   WHERE u.USER_NR = :USR
    INTO :SATZ,
         :MO_VON, :MO_BIS, :DI_VON, :DI_BIS, :MI_VON, :MI_BIS, :DO_VON, :DO_BIS,
         :FR_VON, :FR_BIS, :SA_VON, :SA_BIS, :SO_VON, :SO_BIS,
         :P_MO, :P_DI, :P_MI, :P_DO, :P_FR, :P_SA, :P_SO;

  OUT_TOTAL = 0;
  OUT_KOSTENGESAMT = 0;
  OUT_PAUSENABZUG = 0;
  SUMME_SEK = 0;
  SUMME_KOSTEN = 0;
  SUMME_MIN = 0;
  DATA_DATE_VON = NULL;
  OPEN TEILE;
  WHILE (1 = 1) DO
  BEGIN
    FETCH TEILE INTO :TAG, :SEK, :ERSTER, :LETZTER, :PNAME;
    IF (ROW_COUNT = 0) THEN
      TAG = NULL;

    /* A day is complete when the next one begins or the rows end. */
    IF (DATA_DATE_VON IS NOT NULL AND TAG IS DISTINCT FROM DATA_DATE_VON) THEN
    BEGIN
      PAUSE_SEK = MAXVALUE(COALESCE(DATEDIFF(MILLISECOND FROM TAG_ERSTER TO TAG_LETZTER) / 1000.000
                                    - SEKUNDEN, 0), 0);
      MINUTEN = 0;
      IF (IN_PAUSE = 'Y') THEN
        MINUTEN = PROZ_ABZUG(DATA_DATE_VON, SEKUNDEN, PAUSE_SEK, AUTOPAUSE, AB1, AB2, AB3, MIN1,
                             MIN2, MIN3, FREITAG, FREIT_MIN);

      /* Target of the weekday in minutes, 0 = Sunday. */
      SOLL_MIN = DECODE(EXTRACT(WEEKDAY FROM DATA_DATE_VON),
        1, (MO_BIS - MO_VON) / 60 - COALESCE(P_MO, 0),
        2, (DI_BIS - DI_VON) / 60 - COALESCE(P_DI, 0),
        3, (MI_BIS - MI_VON) / 60 - COALESCE(P_MI, 0),
        4, (DO_BIS - DO_VON) / 60 - COALESCE(P_DO, 0),
        5, (FR_BIS - FR_VON) / 60 - COALESCE(P_FR, 0),
        6, (SA_BIS - SA_VON) / 60 - COALESCE(P_SA, 0),
           (SO_BIS - SO_VON) / 60 - COALESCE(P_SO, 0));

      STUNDEN = CAST((SEKUNDEN - MINUTEN * 60) / 3600 AS NUMERIC(18,2));
      PAUSE = CAST(PAUSE_SEK / 3600 AS NUMERIC(18,2));
      OUT_PAUSETAG = CAST(MINUTEN AS NUMERIC(18,2));
      OUT_SOLL = CAST(COALESCE(SOLL_MIN, 0) / 60 AS NUMERIC(18,2));
      OUT_DIFFERENZ = STUNDEN - OUT_SOLL;
      /* Costs from the exact seconds, rounded once; the totals add exact values. */
      OUT_KOSTEN = CAST((SEKUNDEN - MINUTEN * 60) * SATZ / 3600 AS NUMERIC(18,2));
      SUMME_SEK = SUMME_SEK + SEKUNDEN - MINUTEN * 60;
      SUMME_KOSTEN = SUMME_KOSTEN + (SEKUNDEN - MINUTEN * 60) * SATZ / 3600;
      SUMME_MIN = SUMME_MIN + MINUTEN;
      OUT_TOTAL = CAST(SUMME_SEK / 3600 AS NUMERIC(18,2));
      OUT_KOSTENGESAMT = CAST(SUMME_KOSTEN AS NUMERIC(18,2));
      OUT_PAUSENABZUG = CAST(SUMME_MIN / 60 AS NUMERIC(18,2));
      SUSPEND;
    END
    IF (TAG IS NULL) THEN
      LEAVE;

    IF (TAG IS DISTINCT FROM DATA_DATE_VON) THEN
    BEGIN
      DATA_DATE_VON = TAG;
      SEKUNDEN = 0;
      TAG_ERSTER = ERSTER;
      TAG_LETZTER = LETZTER;
      OUT_PROJEKT = '';
    END
    SEKUNDEN = SEKUNDEN + COALESCE(SEK, 0);
    TAG_ERSTER = MINVALUE(TAG_ERSTER, ERSTER);
    TAG_LETZTER = MAXVALUE(TAG_LETZTER, LETZTER);
    /* The project names of the day, by project number. */
    IF (PNAME IS NOT NULL) THEN
    BEGIN
      IF (OUT_PROJEKT = '') THEN
        OUT_PROJEKT = PNAME;
      ELSE IF (CHAR_LENGTH(OUT_PROJEKT) + CHAR_LENGTH(PNAME) + 2 <= 500) THEN
        OUT_PROJEKT = OUT_PROJEKT || ', ' || PNAME;
    END
  END
  CLOSE TEILE;
END^

/* A row per evaluated user and day with bookings in von..bis, by user
   name and date, for the users of group GRUPPE or of all groups when
   GRUPPE is NULL. PAUSE is the booked break in hours, OUT_PAUSENABZUG
   the deduction of the day in hours. The pause argument is called
   IN_PAUSE because PAUSE names an output. */
CREATE PROCEDURE PROZ_GROUP_STAT (
  VON       DATE,
  BIS       DATE,
  IN_PAUSE  CHAR(1),
  GRUPPE    INTEGER)
RETURNS (
  USER_NR          INTEGER,
  USER_NAME        VARCHAR(30) COLLATE UNICODE_CI,
  DATA_DATE_VON    DATE,
  STUNDEN          NUMERIC(18,2),
  PAUSE            NUMERIC(18,2),
  OUT_PAUSENABZUG  NUMERIC(18,2),
  OUT_KOSTEN       NUMERIC(18,2))
AS
DECLARE VARIABLE SATZ      NUMERIC(18,2);
DECLARE VARIABLE SEKUNDEN  NUMERIC(18,3);
DECLARE VARIABLE PAUSE_SEK NUMERIC(18,3);
DECLARE VARIABLE MINUTEN   NUMERIC(18,4);
DECLARE VARIABLE AUSGEBLENDET VARCHAR(8000);
DECLARE VARIABLE MASKE BIGINT;
BEGIN
  SELECT LISTE, MASKE FROM PROZ_AUSGEBLENDETE INTO :AUSGEBLENDET, :MASKE;
  IF (GRUPPE IS NULL) THEN
    /* Every user's bookings of the range in one pass. */
    FOR SELECT u.USER_NR, u.USER_NAME, COALESCE(u.USER_N_STUNDENSATZ, 0),
               t.TAG, t.ARBEIT_SEK, t.PAUSE_SEK, t.ABZUG_MIN
          FROM PROZ_TAGESWERTE(NULL, :VON, :BIS, :AUSGEBLENDET, :MASKE) t
          JOIN USERS u ON u.USER_NR = t.NR
         WHERE u.USER_DELETED = 'N'
           AND u.USER_EVALUATION = 'Y'
         ORDER BY u.USER_NAME, u.USER_NR, t.TAG
          INTO :USER_NR, :USER_NAME, :SATZ, :DATA_DATE_VON, :SEKUNDEN, :PAUSE_SEK, :MINUTEN
    DO
    BEGIN
      IF (IN_PAUSE IS DISTINCT FROM 'Y') THEN
        MINUTEN = 0;
      STUNDEN = CAST((SEKUNDEN - MINUTEN * 60) / 3600 AS NUMERIC(18,2));
      PAUSE = CAST(PAUSE_SEK / 3600 AS NUMERIC(18,2));
      OUT_PAUSENABZUG = CAST(MINUTEN / 60 AS NUMERIC(18,2));
      OUT_KOSTEN = CAST((SEKUNDEN - MINUTEN * 60) * SATZ / 3600 AS NUMERIC(18,2));
      SUSPEND;
    END
  ELSE
    /* One group: its users one by one, reading only their bookings. */
    FOR SELECT u.USER_NR, u.USER_NAME, COALESCE(u.USER_N_STUNDENSATZ, 0)
          FROM USERS u
         WHERE u.USER_DELETED = 'N'
           AND u.USER_EVALUATION = 'Y'
           AND u.USER_GROUP = :GRUPPE
         ORDER BY u.USER_NAME, u.USER_NR
          INTO :USER_NR, :USER_NAME, :SATZ
    DO
      FOR SELECT t.TAG, t.ARBEIT_SEK, t.PAUSE_SEK, t.ABZUG_MIN
            FROM PROZ_TAGESWERTE(:USER_NR, :VON, :BIS, :AUSGEBLENDET, :MASKE) t
            INTO :DATA_DATE_VON, :SEKUNDEN, :PAUSE_SEK, :MINUTEN
      DO
      BEGIN
        IF (IN_PAUSE IS DISTINCT FROM 'Y') THEN
          MINUTEN = 0;
        STUNDEN = CAST((SEKUNDEN - MINUTEN * 60) / 3600 AS NUMERIC(18,2));
        PAUSE = CAST(PAUSE_SEK / 3600 AS NUMERIC(18,2));
        OUT_PAUSENABZUG = CAST(MINUTEN / 60 AS NUMERIC(18,2));
        OUT_KOSTEN = CAST((SEKUNDEN - MINUTEN * 60) * SATZ / 3600 AS NUMERIC(18,2));
        SUSPEND;
      END
END^

/* Helper: the groups visible through the groups of NRS (a group
   number or a comma list such as 3,5), the listed groups included,
   following GROUPSVISIBILITY transitively. The result is a text of the
   form ,3,5,7, so that a number n belongs to it when ,n, occurs in it.
   Every group is added at most once, so cycles end. */
CREATE PROCEDURE PROZ_GRUPPEN_SICHT (
  NRS  VARCHAR(1000))
RETURNS (
  GRUPPEN  VARCHAR(8000))
AS
DECLARE VARIABLE REST     VARCHAR(1002);
DECLARE VARIABLE TEIL     VARCHAR(1000);
DECLARE VARIABLE POS      INTEGER;
DECLARE VARIABLE NR       INTEGER;
DECLARE VARIABLE NEU      INTEGER;
BEGIN
  GRUPPEN = ',';
  REST = COALESCE(NRS, '') || ',';
  WHILE (CHAR_LENGTH(REST) > 0) DO
  BEGIN
    POS = POSITION(',' IN REST);
    TEIL = TRIM(SUBSTRING(REST FROM 1 FOR POS - 1));
    REST = SUBSTRING(REST FROM POS + 1);
    IF (CHAR_LENGTH(TEIL) BETWEEN 1 AND 9 AND TEIL SIMILAR TO '[0-9]+') THEN
    BEGIN
      NR = CAST(TEIL AS INTEGER);
      IF (POSITION(',' || NR || ',' IN GRUPPEN) = 0) THEN
        GRUPPEN = GRUPPEN || NR || ',';
    END
  END

  NEU = 1;
  WHILE (NEU = 1) DO
  BEGIN
    NEU = 0;
    FOR SELECT DISTINCT v.GRVS_N_VISNR
          FROM GROUPSVISIBILITY v
         WHERE POSITION(',' || v.GRVS_N_NR || ',' IN :GRUPPEN) > 0
          INTO :NR
    DO
    BEGIN
      IF (POSITION(',' || NR || ',' IN GRUPPEN) = 0) THEN
      BEGIN
        GRUPPEN = GRUPPEN || NR || ',';
        NEU = 1;
      END
    END
  END
  SUSPEND;
END^

/* Groups visible to group NR, NR itself included, by name. */
CREATE PROCEDURE PROZGROUPS (
  NR  INTEGER)
RETURNS (
  GRVS_N_NR   INTEGER,
  GROUP_NAME  VARCHAR(60) COLLATE UNICODE_CI)
AS
DECLARE VARIABLE LISTE VARCHAR(8000);
BEGIN
  IF (NR IS NULL) THEN
    EXIT;
  SELECT s.GRUPPEN FROM PROZ_GRUPPEN_SICHT(:NR) s INTO :LISTE;
  FOR SELECT g.GROUP_NR, g.GROUP_NAME
        FROM GROUPS g
       WHERE POSITION(',' || g.GROUP_NR || ',' IN :LISTE) > 0
       ORDER BY UPPER(g.GROUP_NAME), g.GROUP_NR
        INTO :GRVS_N_NR, :GROUP_NAME
  DO
    SUSPEND;
END^

/* Users of the groups visible through the groups in NR, which is a
   group number or a comma list such as 3,5. Deleted and disabled users
   are returned as well, callers filter them. */
CREATE PROCEDURE PROZSHOWUSERS_GROUPS (
  NR  VARCHAR(1000))
RETURNS (
  USER_NR  INTEGER)
AS
DECLARE VARIABLE LISTE VARCHAR(8000);
BEGIN
  SELECT s.GRUPPEN FROM PROZ_GRUPPEN_SICHT(:NR) s INTO :LISTE;
  FOR SELECT u.USER_NR
        FROM USERS u
       WHERE POSITION(',' || u.USER_GROUP || ',' IN :LISTE) > 0
       ORDER BY u.USER_NR
        INTO :USER_NR
  DO
    SUSPEND;
END^

/* Whether an outside synchronisation is running. This installation
   has none. */
CREATE PROCEDURE HRX$SYNC_ACTIVE
RETURNS (
  ISACTIVE  CHAR(1))
AS
BEGIN
  ISACTIVE = 'N';
  SUSPEND;
END^

SET TERM ; ^
