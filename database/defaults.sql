/*
  Horavia - the configuration row of a new database, schema version
  3202. Load it after schema.sql:

    isql-fb -q -bail -ch UTF8 -i database/defaults.sql <database>

  Defaults: working times Monday to Friday 08:00 to 16:30 with a break
  of 30 minutes, none at the weekend (00:00 to 00:00, so that the time
  fields of the admin program stay valid), changes 7 days back, no
  project question, automatic pause off with the stages 6 h / 30 min
  and 9 h / 45 min prepared, 8 hours per day and 40 per week for
  project prices, appointments of 30 minutes with reminders on.
*/

INSERT INTO KONF (
  KONF_A_INDEX, KONF_VERSION,
  KONF_A_FIRMA_NAME1, KONF_A_FIRMA_NAME2, KONF_A_FIRMA_STRASSE,
  KONF_A_FIRMA_LAND, KONF_A_FIRMA_PLZ, KONF_A_FIRMA_ORT,
  KONF_A_FIRMA_TEL1, KONF_A_FIRMA_TEL2, KONF_A_FIRMA_FAX,
  KONF_A_FIRMA_EMAIL, KONF_A_FIRMA_UST_NR, KONF_A_FIRMA_STEUERNR,
  KONF_USER_AZ_MO_VON, KONF_USER_AZ_MO_BIS,
  KONF_USER_AZ_DI_VON, KONF_USER_AZ_DI_BIS,
  KONF_USER_AZ_MI_VON, KONF_USER_AZ_MI_BIS,
  KONF_USER_AZ_DO_VON, KONF_USER_AZ_DO_BIS,
  KONF_USER_AZ_FR_VON, KONF_USER_AZ_FR_BIS,
  KONF_USER_AZ_SA_VON, KONF_USER_AZ_SA_BIS,
  KONF_USER_AZ_SO_VON, KONF_USER_AZ_SO_BIS,
  KONF_USER_PAUSE_MO, KONF_USER_PAUSE_DI, KONF_USER_PAUSE_MI,
  KONF_USER_PAUSE_DO, KONF_USER_PAUSE_FR, KONF_USER_PAUSE_SA,
  KONF_USER_PAUSE_SO,
  KONF_USER_CHANGE_DAYS, KONF_USER_PROJ_ASK_TIME,
  KONF_OTHER_LANGUAGE, KONF_L_USER_AUTOANMELDUNG,
  KONF_USER_AUTOPAUSE,
  KONF_USER_AUTOP1_AB, KONF_USER_AUTOP1,
  KONF_USER_AUTOP2_AB, KONF_USER_AUTOP2,
  KONF_USER_AUTOP3_AB, KONF_USER_AUTOP3,
  KONF_USER_AUTOPFR, KONF_USER_AUTOPFRM,
  KONF_USER_PERSKOSTEN,
  KONF_PROJ_TIME_MONTH, KONF_PROJ_TIME_ALL,
  KONF_PROJ_TIME_TAG, KONF_PROJ_TIME_WOCHE,
  KONF_PROJ_PREIS, KONF_PROJ_ZEITSUM, KONF_PROJ_SUB_PROJ, KONF_PROJ_SUMGES,
  KONF_SINGLEUSER, KONF_L_SHOW_TAGESZEIT,
  KONF_FAX, KONF_FAX_DIR, KONF_FAX_TIMER,
  KONF_TERMINZEIT, KONF_REMINDER, KONF_TERMINDEFFREI)
VALUES (
  1, 3202,
  '', '', '',
  '  ', '', '',
  '', '', '',
  '', '', '',
  '08:00:00', '16:30:00',
  '08:00:00', '16:30:00',
  '08:00:00', '16:30:00',
  '08:00:00', '16:30:00',
  '08:00:00', '16:30:00',
  '00:00:00', '00:00:00',
  '00:00:00', '00:00:00',
  30, 30, 30,
  30, 30, 0,
  0,
  7, 0,
  'de', 'N',
  'N',
  6, 30,
  9, 45,
  0, 0,
  'N', 0,
  'N',
  0, 0,
  8, 40,
  'N', 'N', 'N', 'N',
  'N', 'N',
  'N', '', 60,
  30, 'Y', 'N');
