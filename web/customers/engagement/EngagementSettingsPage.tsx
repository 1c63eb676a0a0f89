'use client';

import { useState } from 'react';
import { useSearchParams } from 'next/navigation';
import { coerceModuleToggle, isModuleEnabled, ModuleGate, settingsModuleSwitches, useActiveOrgModules } from '@/foundation/org';
import { Badge, PageContainer, PageHeader, Tabs, TabsContent, TabsList, TabsTrigger } from '@/foundation/ui';
import type { MembershipProgram } from '../membership';
import { GiftCardsTab } from './GiftCardsTab';
import { LoyaltyTab } from './LoyaltyTab';
import { MembershipTab } from './MembershipTab';
import { ProgrammeTab } from './ProgrammeTab';
import { ENGAGEMENT_TAB_INFO, engagementTabOf, type EngagementTab, type EngagementTabInfo } from './programmeTabs';
import type { GiftCardProgram, LoyaltyProgram, WalletProgram } from './programmes';
import { WalletTab } from './WalletTab';

function TabBody({ info }: { info: EngagementTabInfo }) {
  if (info.tab === 'loyalty') return <ProgrammeTab<LoyaltyProgram> info={info}>{(props) => <LoyaltyTab {...props} />}</ProgrammeTab>;
  if (info.tab === 'wallet') return <ProgrammeTab<WalletProgram> info={info}>{(props) => <WalletTab {...props} />}</ProgrammeTab>;
  if (info.tab === 'gift-cards') return <ProgrammeTab<GiftCardProgram> info={info}>{(props) => <GiftCardsTab {...props} />}</ProgrammeTab>;
  return <ProgrammeTab<MembershipProgram> info={info}>{(props) => <MembershipTab {...props} />}</ProgrammeTab>;
}

/** The four programmes' settings, one tab each; a tab whose module is off carries "Off" and shows the module's gate. */
export function EngagementSettingsPage() {
  const params = useSearchParams();
  const [tab, setTab] = useState<EngagementTab>(() => engagementTabOf(params.get('tab')));
  const { enabledModules, settings } = useActiveOrgModules();
  const on = (module: string) => isModuleEnabled(enabledModules, module) || coerceModuleToggle(settingsModuleSwitches(settings)[module]);
  return (
    <PageContainer className="py-4">
      <PageHeader title="Customer engagement" description="Membership, loyalty points, store wallet and gift cards for your customers." />
      <Tabs value={tab} onValueChange={(value) => setTab(engagementTabOf(value))}>
        <TabsList className="h-auto flex-wrap justify-start">
          {ENGAGEMENT_TAB_INFO.map((info) => (
            <TabsTrigger key={info.tab} value={info.tab} className="gap-2">
              {info.title}
              {on(info.module) ? null : (
                <Badge variant="outline" className="px-1.5 py-0 text-[10px]">
                  Off
                </Badge>
              )}
            </TabsTrigger>
          ))}
        </TabsList>
        {ENGAGEMENT_TAB_INFO.map((info) => (
          <TabsContent key={info.tab} value={info.tab} className="mt-4">
            <ModuleGate moduleKey={info.module}>
              <TabBody info={info} />
            </ModuleGate>
          </TabsContent>
        ))}
      </Tabs>
    </PageContainer>
  );
}
