/** The limits every form of the application checks, in one place. */
export const FIELD_LIMITS = {
  PASSWORD_MIN: 8,
  PASSWORD_MAX: 128,
  EMAIL_MAX: 160,
  PHONE_MAX: 20,
  PHONE_MIN_DIGITS: 10,
  PHONE_MAX_DIGITS: 15,
  PERSON_NAME_MIN: 2,
  PERSON_NAME_MAX: 100,
  ORG_NAME_MIN: 2,
  ORG_NAME_MAX: 100,
  ROLE_TITLE_MAX: 80,
  CUSTOM_BUSINESS_TYPE_MAX: 120,
  CUSTOMER_NAME_MAX: 100,
  SHIP_ADDRESS_MAX: 500,
  INDIAN_PIN_DIGITS: 6,
  GSTIN_LENGTH: 15,
  SHOP_BARCODE_MAX: 64,
} as const;

export const PASSWORD_HINT =
  '8–128 characters with at least one uppercase letter, one lowercase letter, and one number';

/** State (2 digits), PAN (5 letters, 4 digits, 1 letter), entity number, "Z", check character. */
export const GSTIN_PATTERN = /^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]$/;

/** A made-up GSTIN of the right form with a correct check character. */
export const GSTIN_SAMPLE = '27ABCDE1234F1Z0';

export const GSTIN_HINT = `15 characters, e.g. ${GSTIN_SAMPLE} (2-digit state + PAN + entity code)`;

/** Something, one "@", something, ".", and at least two more characters; no blanks, no second "@". */
export const EMAIL_PATTERN = /^[^\s@]+@[^\s@]+\.[^\s@]{2,}$/;
