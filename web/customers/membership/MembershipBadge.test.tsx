import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { MembershipBadge } from './MembershipBadge';

describe('MembershipBadge', () => {
  it.each([
    [{ type: 'LIFETIME', membershipNumber: 'P-1A2B' }, true, 'Exclusive #P-1A2B'],
    [{ type: 'CUSTOM_1', name: ' Festive ' }, false, 'Festive'],
    [{ type: 'CUSTOM_2', name: null, membershipNumber: '7' }, true, 'Custom #7'],
    [{ type: 'YEARLY', membershipNumber: '9' }, false, 'Yearly'],
  ])('shows %o', (membership, showNumber, text) => {
    const { container } = render(<MembershipBadge membership={membership} showNumber={showNumber} />);
    expect(container.textContent).toBe(text);
  });
});
