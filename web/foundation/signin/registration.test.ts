import { describe, expect, it } from 'vitest';
import { registrationBody, registrationIssue, type RegistrationInput } from './registration';

const good: RegistrationInput = { name: 'Meena Joshi', email: 'meena@shop.in', phone: '', password: 'Counter@2025', consent: true };

describe('registration checks', () => {
  it.each([
    [{ name: '', email: 'bad', consent: false }, 'Please fill in name'],
    [{ email: 'meena@shop' }, 'Please enter a valid email address'],
    [{ phone: '12345' }, 'Enter a 10-digit mobile number'],
    [{ password: 'counter2025' }, 'Password must include an uppercase letter'],
    [{ consent: false }, 'Please read and accept the Terms of Service and Privacy Policy to continue.'],
    [{}, null],
  ])('%o → %s (the first rule broken, in field order)', (change, issue) => {
    expect(registrationIssue({ ...good, ...change })).toBe(issue);
  });

  it('sends trimmed texts and leaves out an empty phone and a missing invitation', () => {
    expect(registrationBody({ ...good, name: ' Meena Joshi ', email: ' meena@shop.in ', phone: '  ' }, null)).toEqual({
      name: 'Meena Joshi',
      email: 'meena@shop.in',
      password: 'Counter@2025',
    });
    expect(registrationBody({ ...good, phone: ' 9829012345 ' }, 'inv-1')).toEqual({
      name: 'Meena Joshi',
      email: 'meena@shop.in',
      password: 'Counter@2025',
      phone: '9829012345',
      inviteToken: 'inv-1',
    });
  });
});
