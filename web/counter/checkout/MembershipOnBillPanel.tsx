'use client';

import { Button, Input, Label, Switch } from '@/foundation/ui';
import type { MembershipProgram } from '@/customers/membership';
import { formatInvoiceMoney, type InvoiceMoneyTemplate } from '@/counter/pricing';
import type { CustomerBenefitChoices } from './benefitReset';
import type { EngagementSummary } from './customerBenefits';
import {
  activeMemberLine,
  canUpgradeMembership,
  defaultEnrolType,
  enrolTiles,
  MEMBERSHIP_TEXTS,
  membershipLineText,
  membershipSaleFee,
  NO_MEMBERSHIP_SALE,
  upgradeSubtitle,
  type MemberOnBill,
} from './membershipOnBill';

export interface MembershipOnBillPanelProps {
  program: MembershipProgram | null;
  /** The programme has been read (null program then means none is set up). */
  programKnown: boolean;
  engagement: EngagementSummary | null;
  choices: CustomerBenefitChoices;
  onChange: (next: CustomerBenefitChoices) => void;
  /** Why the customer cannot take a membership yet, or null. */
  problem: string | null;
  /** Shows a refusal (turning the switch on before the customer is ready). */
  onProblem: (text: string) => void;
  cardSettings: { enabled: boolean; required: boolean };
  template?: InvoiceMoneyTemplate | null;
}

function memberOf(engagement: EngagementSummary | null): MemberOnBill | null {
  const membership = engagement?.membership;
  if (!membership) return null;
  return {
    status: membership.status,
    type: membership.type,
    name: membership.name,
    membershipNumber: membership.membershipNumber,
    cardNumber: membership.cardNumber,
    isLifetime: membership.isLifetime,
  };
}

/** The membership switch of the bill: the member's own line, an upgrade, or the plans to enrol in. */
export function MembershipOnBillPanel(props: MembershipOnBillPanelProps) {
  const { program, choices, onChange, template } = props;
  if (!props.programKnown) return null;
  if (!program) {
    return (
      <section aria-label="Membership" className="grid gap-1 text-sm">
        <span className="font-medium">{MEMBERSHIP_TEXTS.noProgramTitle}</span>
        <span className="text-muted-foreground">{MEMBERSHIP_TEXTS.noProgram}</span>
      </section>
    );
  }
  if (program.enabled === false) {
    return (
      <section aria-label="Membership" className="text-sm text-muted-foreground">
        {MEMBERSHIP_TEXTS.programOff}
      </section>
    );
  }
  const member = memberOf(props.engagement);
  const memberLine = activeMemberLine(member, program);
  const upgradable = canUpgradeMembership(member, program);
  const sale = choices.membershipSale;
  const on = sale.mode !== 'off';
  const setSale = (next: CustomerBenefitChoices['membershipSale']) => onChange({ ...choices, membershipSale: next });
  const turn = (wanted: boolean, mode: 'enroll' | 'upgrade') => {
    if (!wanted) {
      setSale({ ...NO_MEMBERSHIP_SALE });
      return;
    }
    if (props.problem) {
      props.onProblem(props.problem);
      return;
    }
    setSale({ mode, type: mode === 'upgrade' ? 'LIFETIME' : defaultEnrolType(program) });
  };
  const card = props.cardSettings.enabled && on ? (
    <div className="grid gap-1">
      <Label htmlFor="membership-card-number">
        {MEMBERSHIP_TEXTS.cardField}
        {props.cardSettings.required ? ' *' : ''}
      </Label>
      <Input
        id="membership-card-number"
        value={choices.membershipCardNumber}
        onChange={(event) => onChange({ ...choices, membershipCardNumber: event.target.value })}
      />
    </div>
  ) : null;

  if (memberLine && !upgradable) {
    return (
      <section aria-label="Membership" className="text-sm font-medium" data-testid="membership-on-bill">
        {memberLine}
      </section>
    );
  }
  if (memberLine && upgradable) {
    return (
      <section aria-label="Membership" className="grid gap-2 text-sm" data-testid="membership-on-bill">
        <span className="font-medium">{memberLine}</span>
        <label className="flex items-center justify-between gap-3">
          <span className="grid">
            <span>{MEMBERSHIP_TEXTS.upgrade}</span>
            <span className="text-xs text-muted-foreground">{upgradeSubtitle(program, template)}</span>
          </span>
          <Switch checked={sale.mode === 'upgrade'} onCheckedChange={(wanted) => turn(wanted, 'upgrade')} aria-label={MEMBERSHIP_TEXTS.upgrade} />
        </label>
        {sale.mode === 'upgrade' ? <span>{membershipLineText(membershipSaleFee(sale, program), template)}</span> : null}
        {card}
      </section>
    );
  }
  const tiles = enrolTiles(program);
  return (
    <section aria-label="Membership" className="grid gap-2 text-sm" data-testid="membership-on-bill">
      <label className="flex items-center justify-between gap-3">
        <span className="font-medium">Membership</span>
        <Switch checked={sale.mode === 'enroll'} onCheckedChange={(wanted) => turn(wanted, 'enroll')} aria-label="Membership" />
      </label>
      {sale.mode === 'enroll' ? (
        <>
          <div className="flex flex-wrap gap-2">
            {tiles.map((tile) => (
              <Button
                key={tile.type}
                type="button"
                size="sm"
                variant={sale.type === tile.type ? 'default' : 'outline'}
                aria-pressed={sale.type === tile.type}
                onClick={() => setSale({ mode: 'enroll', type: tile.type })}
              >
                {tile.name} · {formatInvoiceMoney(tile.feeRupees, template)}
              </Button>
            ))}
          </div>
          <span>{membershipLineText(membershipSaleFee(sale, program), template)}</span>
        </>
      ) : null}
      {card}
    </section>
  );
}
