import { z } from 'zod';
import { EMAIL_PATTERN, FIELD_LIMITS } from './fieldLimits';
import { EMAIL_INVALID, EMAIL_TOO_LONG } from './email';
import { indianLocalMobileDigits, validatePhoneOptional } from './phone';
import { formatCustomerNameInput } from './names';

export const emailFieldSchema = z
  .string()
  .trim()
  .max(FIELD_LIMITS.EMAIL_MAX, EMAIL_TOO_LONG)
  .regex(EMAIL_PATTERN, EMAIL_INVALID)
  .transform((email) => email.toLowerCase());

/** An optional mobile number; yields its ten local digits, or null when left empty. */
export const phoneOptionalSchema = z
  .string()
  .trim()
  .max(FIELD_LIMITS.PHONE_MAX, `Phone must be at most ${FIELD_LIMITS.PHONE_MAX} characters`)
  .optional()
  .superRefine((value, ctx) => {
    const issue = validatePhoneOptional(value);
    if (issue !== null) ctx.addIssue({ code: z.ZodIssueCode.custom, message: issue });
  })
  .transform((value) => (value === undefined || value === '' ? null : indianLocalMobileDigits(value)));

export const personNameSchema = z
  .string()
  .trim()
  .min(FIELD_LIMITS.PERSON_NAME_MIN, `Name must be at least ${FIELD_LIMITS.PERSON_NAME_MIN} characters`)
  .max(FIELD_LIMITS.PERSON_NAME_MAX, `Name must be at most ${FIELD_LIMITS.PERSON_NAME_MAX} characters`)
  .transform(formatCustomerNameInput);
