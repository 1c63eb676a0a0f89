/**
 * The field of a stored goodwill exchange that holds the request still to be sent. Kept apart
 * so the sync that sends it does not load the writers that store it.
 */
export const GOODWILL_REQUEST_FIELD = 'goodwillRequest';
